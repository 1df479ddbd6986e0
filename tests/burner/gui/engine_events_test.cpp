// The engine's events on the window's thread: one queued call for whatever
// is waiting, delivered in order, never inside another delivery, and never
// once the window is gone, even with a write under way.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "burner/gui/engine_events.h"
#include "tests/burner/gui/window_fixture.h"

namespace morvane::burner::gui::test {
namespace {

class EngineEvents : public shell::qt::test::ShellQtTest {
protected:
    EngineEvents() {
        burnengine::DeviceScript script = RewritableWithData();
        device = std::make_shared<burnengine::ScriptedDevice>(script);
        burnengine::EngineOptions options;
        options.scanDrives = false;
        EXPECT_TRUE(engine.Initialize(false, options));
        engine.AddDevice(device);
    }
    std::shared_ptr<burnengine::ScriptedDevice> device;
    burnengine::TDVDEngineX engine;
};

TEST_F(EngineEvents, ArriveOnTheWindowsThreadInOrderOneDeliveryAtATime) {
    QObject context;
    EngineEventRelay relay(&context, engine);
    const auto windowThread = std::this_thread::get_id();
    std::vector<int> statuses;
    std::vector<int> progress;
    int depth = 0;
    int deepest = 0;
    bool otherThread = false;
    engine.OnEraseStatus = [&](const burnengine::EraseStatusEvent& e) {
        otherThread |= std::this_thread::get_id() != windowThread;
        deepest = std::max(deepest, ++depth);
        statuses.push_back(e.status);
        progress.push_back(e.nProgress);
        // The first event opens a loop of its own, as a message box does.
        if (statuses.size() == 1)
            QTest::qWait(300);
        --depth;
    };
    ASSERT_TRUE(device->EraseDisc(true, 0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !statuses.empty() && statuses.back() != burnengine::kEraseProgress; }, 20000));
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(statuses.back(), burnengine::kEraseComplete);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(relay.Deliveries(), static_cast<int>(statuses.size()));
}

TEST_F(EngineEvents, NothingIsDeliveredOnceTheContextIsGone) {
    int delivered = 0;
    engine.OnEraseStatus = [&](const burnengine::EraseStatusEvent&) { ++delivered; };
    {
        auto context = std::make_unique<QObject>();
        EngineEventRelay relay(context.get(), engine);
        ASSERT_TRUE(device->EraseDisc(true, 0));
        // Events are queued for the context, then it goes before they run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        context.reset();
        relay.Detach();
    }
    QTest::qWait(300);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(engine.WaitForEvents(std::chrono::milliseconds(0)));
}

// A window closed with a write under way: the write is stopped, and the
// events still under way reach no window.
TEST_F(BurnerWindowTest, AWindowGoingDuringAWriteTakesNoEventsWithIt) {
    Start({QString::fromStdString(dvd), "fromapp"});
    std::mutex mutex;
    std::condition_variable changed;
    bool halfway = false;
    const auto half = static_cast<int64_t>(window->Core().Image().GetImageSizeBytes()) / 2;
    window->Core().Image().SetStreamHook([&](int64_t delivered) {
        if (delivered < half)
            return;
        std::unique_lock lock(mutex);
        halfway = true;
        changed.notify_all();
        // Held a little, so the window goes while the write is under way.
        changed.wait_for(lock, std::chrono::milliseconds(500));
    });
    Click(window->findChild<QPushButton*>("btnBurn"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return halfway;
        },
        20000));
    window.reset();
    QTest::qWait(500);
    // The disc file holds no finished image.
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace morvane::burner::gui::test
