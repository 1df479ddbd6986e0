/*
 * Keeps one error description per thread. Setting it replaces the old text, and taking it returns
 * the text and leaves an empty string behind.
 */
#include "platform/com/error_description.h"

#include <utility>

namespace morvane::com {

namespace {

thread_local std::string threadDescription;

} // namespace

void SetErrorDescription(std::string text) {
    threadDescription = std::move(text);
}

std::string TakeErrorDescription() {
    return std::exchange(threadDescription, {});
}

} // namespace morvane::com
