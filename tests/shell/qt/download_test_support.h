// What the download window tests share: a modal window answered by its name
// from inside the caller's exec(), and a timer that watches a window while
// a download runs inside one of its slots.
#pragma once

#include <functional>
#include <memory>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace morvane::shell::qt::test {

// Runs ACTION once on the modal window named NAME as soon as it shows
// (within twenty seconds), while the caller blocks in its exec(). Modal
// windows of other names are left alone.
inline void OnModal(const QString& name, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, name, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Calls WATCH on every pass of the event loop while it runs, e.g. from the
// pending events a download processes after each block.
class Watcher {
public:
    explicit Watcher(std::function<void()> watch) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(watch));
        timer_.start(0);
    }
    void Stop() { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace morvane::shell::qt::test
