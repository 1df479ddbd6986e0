/*
 * Holds the burner children this window started and drops each once its Poll() returns a value.
 * Keep, Running and RunningIds all collect first, and the timer repeats the collection every two
 * seconds only while children remain. The destructor hands any still running to a holder that is
 * never freed.
 */
#include "converter/gui/burner_keeper.h"

#include <algorithm>

namespace morvane::converter::gui {

namespace {

constexpr int kCollectMilliseconds = 2000;

// Lives until the process ends and is never destroyed: its children are
// neither killed nor waited for when the program exits.
std::vector<process::Child>& ProcessLifetimeHolder() {
    // Allocated with new and never deleted, so no destructor of the held children runs at exit.
    static auto* holder = new std::vector<process::Child>;
    return *holder;
}

} // namespace

BurnerKeeper::BurnerKeeper(QObject* parent) : QObject(parent) {
    collector_.setInterval(kCollectMilliseconds);
    connect(&collector_, &QTimer::timeout, this, [this] { Collect(); });
}

BurnerKeeper::~BurnerKeeper() {
    Collect();
    for (process::Child& child : children_)
        ProcessLifetimeHolder().push_back(std::move(child));
}

void BurnerKeeper::Keep(process::Child child) {
    children_.push_back(std::move(child));
    Collect();
}

int BurnerKeeper::Running() {
    Collect();
    return static_cast<int>(children_.size());
}

std::vector<pid_t> BurnerKeeper::RunningIds() {
    Collect();
    std::vector<pid_t> ids;
    for (const process::Child& child : children_)
        ids.push_back(child.Pid());
    return ids;
}

void BurnerKeeper::Collect() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](process::Child& child) { return child.Poll().has_value(); }),
                    children_.end());
    if (children_.empty())
        collector_.stop();
    else if (!collector_.isActive())
        collector_.start();
}

} // namespace morvane::converter::gui
