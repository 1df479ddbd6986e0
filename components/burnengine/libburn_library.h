// libburn for the whole process: started with the first engine and finished
// with the last, one lock around its calls, its drive scan, and its messages.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors/result.h"

// libburn's C++ view puts its declarations in namespace burn.
namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn

namespace morvane::burnengine {

using burn::burn_drive;
using burn::burn_drive_info;

class LibburnLibrary {
public:
    // Nullptr when libburn cannot start.
    static std::shared_ptr<LibburnLibrary> Acquire();
    ~LibburnLibrary();
    LibburnLibrary(const LibburnLibrary&) = delete;
    LibburnLibrary& operator=(const LibburnLibrary&) = delete;

    // Held around every libburn call.
    static std::recursive_mutex& Mutex();

    struct ScannedDrive {
        std::string address; // "/dev/sr0"
        std::string name;    // vendor and product
        bool writer = false;
    };
    // The real drives of the system, given free again after the scan.
    std::vector<ScannedDrive> ScanDrives();

    // The most recent message of severity SORRY or worse, with the system's
    // reason when it has one, emptying the queue.
    static std::string TakeMessages();

private:
    LibburnLibrary() = default;
};

// One drive reserved by address ("/dev/sr0", "stdio:/path"); released on
// destruction unless given up by Release.
class GrabbedDrive {
public:
    static errors::Result<std::unique_ptr<GrabbedDrive>> Grab(const std::string& address);
    ~GrabbedDrive();
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive* Drive() const { return drive_; }
    void Release(bool eject);

private:
    GrabbedDrive() = default;
    burn_drive_info* infos_ = nullptr;
    burn_drive* drive_ = nullptr;
};

} // namespace morvane::burnengine
