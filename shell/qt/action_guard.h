// The end of every user action: a window's slot runs its work through
// GuardAction, so no exception leaves the slot. An error that escapes the
// action is shown in an error message with its text and the program goes
// on; after the component call check's Yes the action just ends (the
// program is already quitting).
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "shell/qt/component_check.h"
#include "shell/qt/message_dialog.h"

namespace morvane::shell::qt {

// Shows the error text of an action that failed.
void ReportActionError(QWidget* parent, const std::string& text) noexcept;

// Runs ACTION; returns false when it ended with an error.
template <class Action> bool GuardAction(QWidget* parent, Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const EComponentCallTerminate&) {
        return false;
    } catch (const std::exception& error) {
        ReportActionError(parent, error.what());
    } catch (...) {
        ReportActionError(parent, "Unknown error");
    }
    return false;
}

} // namespace morvane::shell::qt
