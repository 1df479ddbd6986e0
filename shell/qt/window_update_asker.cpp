#include "shell/qt/window_update_asker.h"

#include <utility>

#include <QtWidgets/QWidget>

#include "shell/qt/message_dialog.h"

namespace morvane::shell::qt {

WindowUpdateAsker::WindowUpdateAsker(QWidget* window) : window_(window) {}

void WindowUpdateAsker::Ask(const shell::Message& question,
                            std::shared_ptr<net::UpdateAnswer> answer) {
    // Queued to this object's thread; dropped, unshown, if this object is
    // destroyed before the event loop gets to it.
    QMetaObject::invokeMethod(
        this, [this, question, answer = std::move(answer)] { Show(question, answer); },
        Qt::QueuedConnection);
}

void WindowUpdateAsker::Show(shell::Message question,
                             const std::shared_ptr<net::UpdateAnswer>& answer) {
    const std::shared_ptr<net::UpdateAnswer> keep = answer;
    if (!keep || !keep->Wanted())
        return;
    if (!window_) {
        // Nobody is left to ask.
        keep->Give(shell::MessageButton::No);
        return;
    }
    // The text in the language active now, which may differ from the one of
    // the moment the check asked.
    if (!question.id.key.empty())
        question.text = shell::Text(question.id);
    shell::MessageButton pressed = shell::MessageButton::None;
    try {
        pressed = ShowMessage(window_, question);
    } catch (...) {
        // A question that cannot be shown counts as No.
    }
    keep->Give(pressed == shell::MessageButton::Yes ? shell::MessageButton::Yes
                                                    : shell::MessageButton::No);
}

} // namespace morvane::shell::qt
