// The window side of the update check's question: asked on the checker's
// thread, the question is posted to the user-interface thread with a queued
// call and shown there over the window, and the button pressed goes back to
// the waiting checker. A question that nobody waits for any more, or whose
// window is gone (that counts as No), is never shown; posted questions die
// with the asker.
//
// The asker must outlive the checker's last call of Ask: detach it from the
// checker (TCheckingUpdates::DetachAsker, or the checker's destruction)
// before the asker goes. UpdateCheckRun does this in the right order.
#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "shell/net/update_question.h"

class QWidget;

namespace morvane::shell::qt {

class WindowUpdateAsker : public QObject, public net::UpdateAsker {
    Q_OBJECT
public:
    // WINDOW (may go away at any time) is the question's owner; the asker
    // lives on the user-interface thread, the thread it is made on.
    explicit WindowUpdateAsker(QWidget* window);

    // Any thread: posts the question and returns at once.
    void Ask(const shell::Message& question, std::shared_ptr<net::UpdateAnswer> answer) override;

private:
    // The user-interface thread.
    void Show(shell::Message question, const std::shared_ptr<net::UpdateAnswer>& answer);

    QPointer<QWidget> window_;
};

} // namespace morvane::shell::qt
