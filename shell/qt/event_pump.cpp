/*
 * Lets long work on the user-interface thread handle waiting events; it does nothing before an
 * application object exists.
 */
#include "shell/qt/event_pump.h"

#include <QtCore/QCoreApplication>

namespace morvane::shell::qt {

void ProcessPendingEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::function<void()> EventPump() {
    return [] { ProcessPendingEvents(); };
}

} // namespace morvane::shell::qt
