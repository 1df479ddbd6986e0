/*
 * Implements the relay around a shared block that the engine's notifier reaches only through a
 * weak pointer, so once every owner of the block has gone, a notification does nothing. The atomic
 * scheduled flag keeps at most one queued delivery waiting at a time. Deliver loops for as long as
 * nested requests keep arriving.
 */
#include "burner/gui/engine_events.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include "components/burnengine/engine.h"
#include "shell/qt/action_guard.h"

namespace morvane::burner::gui {

EngineEventRelay::EngineEventRelay(QObject* context, burnengine::TDVDEngineX& engine)
    : shared_(std::make_shared<Shared>()), engine_(engine) {
    shared_->context = context;
    std::weak_ptr<Shared> weak = shared_;
    engine_.SetEventNotifier([weak, this] {
        auto shared = weak.lock();
        if (!shared)
            return;
        // Under the lock the context cannot go away (Detach takes it too).
        std::lock_guard lock(shared->mutex);
        // exchange both tests and sets the flag: the first event queues a call, and later ones see
        // true and rely on the call already waiting.
        if (!shared->context || shared->scheduled.exchange(true))
            return;
        QMetaObject::invokeMethod(
            shared->context,
            [this, shared] {
                // The flag is cleared before Deliver runs, so an event raised during processing
                // queues a fresh call.
                shared->scheduled = false;
                if (shared->context)
                    Deliver();
            },
            Qt::QueuedConnection);
    });
}

EngineEventRelay::~EngineEventRelay() {
    Detach();
}

void EngineEventRelay::Detach() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->context = nullptr;
    }
    engine_.SetEventNotifier(nullptr);
}

void EngineEventRelay::Deliver() {
    if (delivering_) {
        again_ = true;
        return;
    }
    delivering_ = true;
    do {
        again_ = false;
        ++deliveries_;
        // An error in a handler is reported like that of any user action.
        shell::qt::GuardAction(qobject_cast<QWidget*>(shared_->context),
                               [this] { engine_.ProcessEvents(); });
    } while (again_ && shared_->context);
    delivering_ = false;
}

} // namespace morvane::burner::gui
