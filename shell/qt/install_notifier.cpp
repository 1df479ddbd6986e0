/*
 * Subscribes to a fixed session-bus signal from any sender and re-emits it as the Qt signal
 * installed. SendInstalled broadcasts that same signal. Without a bus connection the notifier
 * never listens and SendInstalled returns false.
 */
#include "shell/qt/install_notifier.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace morvane::shell::qt {

InstallNotifier::InstallNotifier(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // An empty service name accepts the signal from any sender; listening_ records whether the
    // subscription succeeded.
    listening_ = bus.connect(QString(), QString::fromLatin1(kShellBusPath),
                             QString::fromLatin1(kShellBusInterface),
                             QString::fromLatin1(kInstalledSignal), this, SLOT(OnInstalled()));
}

void InstallNotifier::OnInstalled() {
    emit installed();
}

bool InstallNotifier::SendInstalled() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.send(QDBusMessage::createSignal(QString::fromLatin1(kShellBusPath),
                                               QString::fromLatin1(kShellBusInterface),
                                               QString::fromLatin1(kInstalledSignal)));
}

} // namespace morvane::shell::qt
