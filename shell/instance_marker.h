// The mark that a program of ours is running: the file "MORVANE.lock" in
// $XDG_RUNTIME_DIR (else the temporary folder), held open with a shared
// advisory lock for the life of the program. Any number of copies may run;
// a setup that wants to know whether one does tries an exclusive lock.
#pragma once

#include <string>

namespace morvane::shell {

class InstanceMarker {
public:
    InstanceMarker();
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;

    static std::string Path();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace morvane::shell
