// The update check's question, asked on the user-interface thread: the
// checker's thread posts it to this object's thread and goes back to
// waiting; the question is shown there (unless the checker no longer waits
// for it) and the pressed button given back. Posts still queued when this
// object goes are dropped.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "shell/net/update_question.h"

class QWidget;

namespace morvane::converter::gui {

class QueuedUpdateAsker : public QObject, public shell::net::UpdateAsker {
    Q_OBJECT
public:
    // WINDOW: the window the question is shown over, which owns the asker.
    explicit QueuedUpdateAsker(QWidget* window);

    void Ask(const shell::Message& question,
             std::shared_ptr<shell::net::UpdateAnswer> answer) override;

private:
    QPointer<QWidget> window_;
};

} // namespace morvane::converter::gui
