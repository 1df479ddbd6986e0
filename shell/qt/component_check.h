// The component call check of the typed wrappers: a value-returning call on
// a component whose status is a failure asks the user, task-modal, in a box
// titled "HRCHECK: " with the call and the status, whose text ends
// "\nPress [Y]es to terminate, [N]o to continue and [C]ancel to Debug".
// Yes ends the program: the event loop is told to quit and
// EComponentCallTerminate ends the current user action (GuardAction lets it
// pass silently). No and Cancel go on (there is no debugger to call), and
// the wrapper returns its default value.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QtCore/QString>

#include "platform/com/hresult.h"

class QMessageBox;
class QWidget;

namespace morvane::shell::qt {

enum class HrCheckAnswer { Terminate, Continue, Debug }; // [Y]es, [N]o, [C]ancel

// Thrown after the user chose to terminate.
class EComponentCallTerminate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString HrCheckTitle(const QString& call, HRESULT status);
QString HrCheckText(const QString& call, HRESULT status);

// The question box itself: Yes, No and Cancel, task-modal, Yes the default.
std::unique_ptr<QMessageBox> NewHrCheckBox(QWidget* parent, const QString& title,
                                           const QString& text);

// Returns STATUS. On a failure status asks the user first; throws
// EComponentCallTerminate after Yes.
HRESULT CheckComponentCall(const QString& call, HRESULT status, QWidget* parent = nullptr);

// The question and the ending of the program are replaceable (tests).
using HrCheckAsker =
    std::function<HrCheckAnswer(QWidget* parent, const QString& title, const QString& text)>;
using ProgramTerminator = std::function<void()>;

class ScopedHrCheck {
public:
    ScopedHrCheck(HrCheckAsker asker, ProgramTerminator terminator);
    ~ScopedHrCheck();
    ScopedHrCheck(const ScopedHrCheck&) = delete;
    ScopedHrCheck& operator=(const ScopedHrCheck&) = delete;

private:
    HrCheckAsker previousAsker_;
    ProgramTerminator previousTerminator_;
};

} // namespace morvane::shell::qt
