// One run at a time per output folder, and never two runs whose folders
// nest. A run holds an exclusive advisory lock (flock) on its output folder
// (and on the folder its VIDEO_TS resolves to when that lies elsewhere) and
// a shared lock on every folder above them, from its checks to its end. A
// second run, from this process or another, that wants a folder a run holds,
// a folder inside one, or a folder above one, finds a lock taken and is
// refused at once. Folders are locked as the file system resolves them, so
// links and ".." lead to the same locks. The locks go with the run, or with
// its process when that is killed; nothing is written for them.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace morvane::converter {

class OutputFolderLock {
public:
    using FileKey = std::pair<dev_t, ino_t>;

    enum class State {
        Held,        // this run holds the folder
        Busy,        // another run holds it, a folder inside it or above it
        Unavailable, // the folder cannot be locked (not opened, or a file
                     // system without locks): the run goes on unguarded
    };

    // Tries once, without waiting. `alsoLock` names further folders the run
    // writes (they are locked the same way when they exist).
    explicit OutputFolderLock(const std::string& folder,
                              const std::vector<std::string>& alsoLock = {});
    ~OutputFolderLock();
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;

    // Whether a run into `folder` would be refused (true, with the folder
    // held above it in `heldAbove`, empty when the folder itself or one
    // inside it is held). For a folder that does not exist yet the folders
    // it would be made in are tried, so a run can be refused before it
    // creates anything. Holds nothing afterwards.
    static bool WouldBeBusy(const std::string& folder, std::string* heldAbove);

    State GetState() const { return state_; }
    bool Busy() const { return state_ == State::Busy; }
    // For a busy lock: the folder another run holds above ours (a run into
    // a folder that contains this one), or empty when the folder itself or
    // one inside it is taken.
    const std::string& HeldAbove() const { return heldAbove_; }

private:
    OutputFolderLock() = default;
    void Release();
    // Shared locks on `folders` (nearest first), each once; false when a run
    // holds one of them, which is then named in heldAbove_.
    bool ShareFolders(const std::vector<std::string>& folders, std::set<FileKey>& locked);

    std::vector<int> fds_;
    State state_ = State::Unavailable;
    std::string heldAbove_;
};

} // namespace morvane::converter
