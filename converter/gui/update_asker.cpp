/*
 * Ask posts the question to this object's thread with a queued call and returns at once. The
 * queued call shows the question over the window only while the answer is still wanted and the
 * window still exists, then hands back the button pressed.
 */
#include "converter/gui/update_asker.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

#include "shell/qt/action_guard.h"
#include "shell/qt/message_dialog.h"

namespace morvane::converter::gui {

QueuedUpdateAsker::QueuedUpdateAsker(QWidget* window) : QObject(window), window_(window) {}

void QueuedUpdateAsker::Ask(const shell::Message& question,
                            std::shared_ptr<shell::net::UpdateAnswer> answer) {
    QMetaObject::invokeMethod(
        this,
        [this, question, answer] {
            shell::MessageButton button = shell::MessageButton::None;
            shell::qt::GuardAction(window_, [&] {
                if (answer->Wanted() && window_)
                    button = shell::qt::ShowMessage(window_, question);
            });
            // Give is called whether or not a dialog was shown; None stands for "no dialog".
            answer->Give(button);
        },
        Qt::QueuedConnection);
}

} // namespace morvane::converter::gui
