#include "burner/gui/update_asker.h"

#include <QtCore/QMetaObject>

#include "shell/qt/message_dialog.h"

namespace morvane::burner::gui {

void TPostingUpdateAsker::Ask(const shell::Message& question,
                              std::shared_ptr<shell::net::UpdateAnswer> answer) {
    // The checker detaches this asker before the window goes, so the window
    // is there now; a call still queued when it goes is dropped with it.
    QWidget* window = window_;
    QMetaObject::invokeMethod(
        window,
        [window, question, answer] {
            if (!answer->Wanted())
                return;
            answer->Give(shell::qt::ShowMessage(window, question));
        },
        Qt::QueuedConnection);
}

} // namespace morvane::burner::gui
