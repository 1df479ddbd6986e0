// Brings the burning engine's events onto the window's thread: whenever the
// engine queues an event (on its own threads), one call of ProcessEvents is
// queued onto the thread of CONTEXT; further events join the call already
// waiting. A delivery that would start inside another one (a message box
// opened by an event handler runs the loop) is held back until that one has
// ended, so events arrive one after the other, in order. After Detach, or
// once CONTEXT is gone, nothing more is delivered.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

class QObject;

namespace morvane::burnengine {
class TDVDEngineX;
}

namespace morvane::burner::gui {

class EngineEventRelay {
public:
    EngineEventRelay(QObject* context, burnengine::TDVDEngineX& engine);
    ~EngineEventRelay();
    EngineEventRelay(const EngineEventRelay&) = delete;
    EngineEventRelay& operator=(const EngineEventRelay&) = delete;

    // Stops deliveries; called on the window's thread before the engine or
    // the window goes.
    void Detach();

    // How many deliveries have run (for tests).
    int Deliveries() const { return deliveries_; }

private:
    struct Shared {
        std::mutex mutex;
        QObject* context = nullptr; // null once detached
        std::atomic<bool> scheduled{false};
    };
    void Deliver();

    std::shared_ptr<Shared> shared_;
    burnengine::TDVDEngineX& engine_;
    bool delivering_ = false;
    bool again_ = false;
    int deliveries_ = 0;
};

} // namespace morvane::burner::gui
