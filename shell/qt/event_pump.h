// Processing pending window events from inside long work on the
// user-interface thread (the build's progress events, a batch of added
// files, the burn's status events), for cores that take a callback.
#pragma once

#include <functional>

namespace morvane::shell::qt {

// Handles the events waiting now (repaints, input) and returns.
void ProcessPendingEvents();

// ProcessPendingEvents as a callback for the cores.
std::function<void()> EventPump();

} // namespace morvane::shell::qt
