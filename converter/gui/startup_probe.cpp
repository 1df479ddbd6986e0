/*
 * Installs an application-wide event filter, but only when the probe variable names a file. The
 * filter watches paint events of top-level widgets and records the monotonic time of the first
 * one. It rejects any dialog as that dialog is painted. On the first paint of the widget named
 * frmMain, it writes both times to the file and closes that window, and after that it ignores
 * every event.
 */
#include "converter/gui/startup_probe.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

namespace morvane::converter::gui {

namespace {

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are combined into one 64-bit nanosecond count; for example, 2 s and
    // 500 ns give 2000000500.
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

class StartupProbe : public QObject {
public:
    StartupProbe(QApplication& application, std::string file)
        : QObject(&application), file_(std::move(file)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        const int64_t now = MonotonicNanoseconds();
        if (!firstWindow_)
            firstWindow_ = now;
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            // The rejection is queued so that it runs after this paint event instead of inside it.
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            return false;
        }
        if (widget->objectName() != "frmMain")
            return false;
        done_ = true;
        if (FILE* out = std::fopen(file_.c_str(), "w")) {
            std::fprintf(out, "first-window %lld\nmain-window %lld\n",
                         static_cast<long long>(firstWindow_), static_cast<long long>(now));
            std::fclose(out);
        }
        QTimer::singleShot(0, widget, [widget] { widget->close(); });
        return false;
    }

private:
    std::string file_;
    int64_t firstWindow_ = 0;
    bool done_ = false;
};

} // namespace

void InstallStartupProbe(QApplication& application) {
    const char* file = std::getenv(kStartupProbeVariable);
    if (!file || !*file)
        return;
    application.installEventFilter(new StartupProbe(application, file));
}

} // namespace morvane::converter::gui
