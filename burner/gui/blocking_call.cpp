#include "burner/gui/blocking_call.h"

#include <atomic>
#include <exception>
#include <thread>

#include <QtCore/QEventLoop>
#include <QtCore/QMetaObject>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace morvane::burner::gui {

namespace {

// The busy cursor for as long as the object lives.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void RunWhilePainting(const std::function<void()>& call) {
    BusyCursor busy;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        // Posted to the loop: it ends the wait whether or not it has begun.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace morvane::burner::gui
