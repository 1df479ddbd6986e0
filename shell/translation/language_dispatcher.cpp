/*
 * Holds the languages of one translation file, the active language's number (1-based) and a list
 * of observers. LoadFile or LoadText parse a file and hand it to Replace, which swaps the
 * languages under the mutex and then notifies. Find serves Text() lookups from the active
 * language's section "APPLICATION/WINDOW". With no languages loaded, a single built-in language
 * numbered 1 is reported, and Find answers nothing.
 */
#include "shell/translation/language_dispatcher.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "shell/folders.h"

namespace morvane::shell::translation {

namespace {

// Builds the section name, for example "Ambrel" and "frmMain" give "Ambrel/frmMain".
std::string SectionName(std::string_view application, std::string_view window) {
    std::string name;
    name.reserve(application.size() + window.size() + 1);
    name.append(application).append("/").append(window);
    return name;
}

} // namespace

LanguageDispatcher::LanguageDispatcher(std::string builtInName)
    : builtInName_(std::move(builtInName)) {}

bool LanguageDispatcher::LoadFile(const std::string& path) {
    std::error_code ec;
    // A missing file returns false and leaves the loaded languages and observers as they were.
    if (!std::filesystem::exists(path, ec))
        return false;
    Replace(ReadTranslationFile(path), path);
    return true;
}

void LanguageDispatcher::LoadText(std::string_view text, const std::string& name) {
    Replace(ParseTranslationText(text, name), name);
}

void LanguageDispatcher::Replace(TranslationFile file, std::string fileName) {
    {
        std::unique_lock lock(mutex_);
        languages_ = std::move(file.languages);
        fileName_ = std::move(fileName);
        // Keeps the active number when the new file still has it, else resets to 1; active 3 with
        // a file of 2 languages becomes 1.
        const int count = languages_.empty() ? 1 : static_cast<int>(languages_.size());
        if (active_ > count)
            active_ = 1;
    }
    problems_ = std::move(file.problems);
    // Observers are called after the lock is released, so they may call the dispatcher's getters
    // without blocking on the mutex.
    Notify();
}

std::string LanguageDispatcher::FileName() const {
    std::shared_lock lock(mutex_);
    return fileName_;
}

int LanguageDispatcher::LanguageCount() const {
    std::shared_lock lock(mutex_);
    return languages_.empty() ? 1 : static_cast<int>(languages_.size());
}

std::string LanguageDispatcher::LanguageName(int number) const {
    std::shared_lock lock(mutex_);
    // Without a file, only language 1 has a name, the built-in one.
    if (languages_.empty())
        return number == 1 ? builtInName_ : std::string();
    if (number < 1 || number > static_cast<int>(languages_.size()))
        return {};
    return languages_[static_cast<size_t>(number - 1)].name;
}

std::vector<std::string> LanguageDispatcher::LanguageNames() const {
    std::shared_lock lock(mutex_);
    if (languages_.empty())
        return {builtInName_};
    std::vector<std::string> names;
    names.reserve(languages_.size());
    for (const FileLanguage& language : languages_)
        names.push_back(language.name);
    return names;
}

int LanguageDispatcher::ActiveLanguage() const {
    std::shared_lock lock(mutex_);
    return active_;
}

bool LanguageDispatcher::SetActiveLanguage(int number) {
    {
        std::unique_lock lock(mutex_);
        const int count = languages_.empty() ? 1 : static_cast<int>(languages_.size());
        if (number < 1 || number > count)
            return false;
        active_ = number;
    }
    Notify();
    return true;
}

void LanguageDispatcher::ApplyStoredLanguage(int stored) {
    // A stored number outside the current file's range (for example 0, or 4 with 2 languages) is
    // ignored and the active language stays.
    if (stored >= 1 && stored <= LanguageCount())
        SetActiveLanguage(stored);
}

std::string LanguageDispatcher::Credit() const {
    std::shared_lock lock(mutex_);
    if (languages_.empty())
        return {};
    return languages_[static_cast<size_t>(active_ - 1)].credit;
}

std::optional<std::string> LanguageDispatcher::Find(std::string_view application,
                                                    std::string_view window,
                                                    std::string_view key) const {
    std::shared_lock lock(mutex_);
    if (languages_.empty())
        return std::nullopt;
    // active_ stays within 1..count because Replace and SetActiveLanguage check it, so the index
    // is in range here.
    const FileLanguage& language = languages_[static_cast<size_t>(active_ - 1)];
    if (const std::string* text = language.Find(SectionName(application, window), key))
        return *text;
    return std::nullopt;
}

std::optional<std::vector<std::string>> LanguageDispatcher::FindItems(std::string_view application,
                                                                      std::string_view window,
                                                                      std::string_view key) const {
    std::optional<std::string> text = Find(application, window, key);
    if (!text)
        return std::nullopt;
    return SplitItems(*text);
}

int LanguageDispatcher::AddObserver(Observer observer) {
    // Tokens only grow and are never reused, so removing by token removes only that observer.
    const int token = nextToken_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void LanguageDispatcher::RemoveObserver(int token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void LanguageDispatcher::Notify() {
    // An observer may remove itself (or another) while being told.
    const auto observers = observers_;
    // Each observer is looked up in the live list before the call, so one removed by an earlier
    // observer during this round is not called.
    for (const auto& [token, observer] : observers) {
        const bool stillThere = std::any_of(observers_.begin(), observers_.end(),
                                            [t = token](const auto& e) { return e.first == t; });
        if (stillThere)
            observer();
    }
}

// The file name is appended to DataFolder() as it is.
std::string TranslationFilePath() {
    return DataFolder() + std::string(kTranslationFileName);
}

bool LoadTranslations(LanguageDispatcher& dispatcher) {
    return dispatcher.LoadFile(TranslationFilePath());
}

} // namespace morvane::shell::translation
