// Hears that one of our programs was installed: the session bus signal
// "ZEMAPPINSTALLED" on the interface org.morvane.Shell (sent by
// morvane-regsvr after registering). Without a session bus nothing is
// heard and nothing fails.
#pragma once

#include <QtCore/QObject>

namespace morvane::shell::qt {

inline constexpr const char* kShellBusInterface = "org.morvane.Shell";
inline constexpr const char* kShellBusPath = "/org/morvane/Shell";
inline constexpr const char* kInstalledSignal = "ZEMAPPINSTALLED";

class InstallNotifier : public QObject {
    Q_OBJECT
public:
    explicit InstallNotifier(QObject* parent = nullptr);

    // Whether the session bus was reached and the signal is listened to.
    bool Listening() const { return listening_; }

    // Sends the signal on the session bus; false without one.
    static bool SendInstalled();

signals:
    void installed();

private slots:
    void OnInstalled();

private:
    bool listening_ = false;
};

} // namespace morvane::shell::qt
