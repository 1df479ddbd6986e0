// A call that blocks (a drive scan, reading a disc) runs off the window's
// thread: the window's timers and repaints go on meanwhile, the busy cursor
// shows for exactly that long, and the call's error comes back to the caller.
#include <chrono>
#include <stdexcept>
#include <thread>

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include "burner/gui/blocking_call.h"

namespace morvane::burner::gui::test {
namespace {

// Counts the paints of a window.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(BlockingCallTest, TheWindowGoesOnPaintingUnderABusyCursor) {
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int paintsBefore = window.paints;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
    });
    timer.start(20);
    bool busyDuringCall = false;
    bool onAnotherThread = false;
    const auto windowThread = std::this_thread::get_id();
    RunWhilePainting([&] {
        onAnotherThread = std::this_thread::get_id() != windowThread;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyDuringCall = cursor && cursor->shape() == Qt::WaitCursor;
    });
    timer.stop();
    EXPECT_TRUE(onAnotherThread);
    EXPECT_TRUE(busyDuringCall);
    EXPECT_GE(ticks, 5);
    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BlockingCallTest, TheCallsErrorReachesTheCaller) {
    EXPECT_THROW(RunWhilePainting([] { throw std::runtime_error("the drive went away"); }),
                 std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A call that ends at once needs no loop at all.
    int calls = 0;
    RunWhilePainting([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace morvane::burner::gui::test
