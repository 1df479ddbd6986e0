// What the download window tests share: a modal window answered by its name
// from inside the caller's exec(), and a timer that watches a window while
// a download runs inside one of its slots.
#pragma once

#include <functional>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace morvane::shell::qt::test {

// Runs ACTION once on the modal window named NAME as soon as it shows,
// while the caller blocks in its exec(); modal windows of other names are
// left alone. Watches until it acts or the object goes.
class ModalAnswer {
public:
    ModalAnswer(const QString& name, std::function<void(QWidget*)> action) {
        QObject::connect(&timer_, &QTimer::timeout, [this, name, action = std::move(action)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->objectName() != name)
                return;
            timer_.stop();
            action(modal);
        });
        timer_.start(10);
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    QTimer timer_;
};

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
