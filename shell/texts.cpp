/*
 * Keeps the process-wide translator in an atomic pointer. Release and acquire make a translator
 * built before SetTranslator fully visible to any thread that reads it through Text().
 */
#include "shell/texts.h"

#include <atomic>

namespace morvane::shell {

namespace {

std::atomic<const Translator*> activeTranslator{nullptr};

} // namespace

void SetTranslator(const Translator* translator) {
    activeTranslator.store(translator, std::memory_order_release);
}

const Translator* ActiveTranslator() {
    return activeTranslator.load(std::memory_order_acquire);
}

std::string Text(const TextId& id) {
    if (const Translator* translator = ActiveTranslator()) {
        if (std::optional<std::string> text = translator->Find(id.application, id.window, id.key))
            return *std::move(text);
    }
    // Falls back to the built-in English when no translator is installed or it has no entry.
    return std::string(id.english);
}

} // namespace morvane::shell
