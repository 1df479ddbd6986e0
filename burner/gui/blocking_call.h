// Runs a call that may block for a while (a drive scan, reading a disc) on a
// thread of its own while the user-interface thread goes on painting: the
// busy cursor shows, input waits, timers and repaints go on. Returns when the
// call has ended; an exception of the call is thrown here.
#pragma once

#include <functional>

namespace morvane::burner::gui {

void RunWhilePainting(const std::function<void()>& call);

} // namespace morvane::burner::gui
