// One run at a time per output folder. A run holds an exclusive advisory
// lock (flock) on the output folder itself from its checks to its end; a
// second run into the same folder, from this process or another, finds it
// taken and is refused at once. The lock goes with the run, or with its
// process when that is killed; nothing is written for it.
#pragma once

#include <string>

namespace morvane::converter {

class OutputFolderLock {
public:
    enum class State {
        Held,        // this run holds the folder
        Busy,        // another run holds it
        Unavailable, // the folder cannot be locked (not opened, or a file
                     // system without locks): the run goes on unguarded
    };

    // Tries once, without waiting.
    explicit OutputFolderLock(const std::string& folder);
    ~OutputFolderLock();
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;

    State GetState() const { return state_; }
    bool Busy() const { return state_ == State::Busy; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

} // namespace morvane::converter
