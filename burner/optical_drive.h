// Whether a folder lies on a CD/DVD drive: the file system holding it (from
// the mount table) lives on an optical device (SCSI type 5, or a CD-ROM
// major number).
#pragma once

#include <string>

namespace morvane::burner {

struct MountTables {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys";
};

// The device file ("/dev/sr0") of the CD/DVD drive holding PATH, or an empty
// string when PATH is not on one. PATH need not exist.
std::string OpticalDeviceOf(const std::string& path, const MountTables& tables = {});

// A device file with its links resolved ("/dev/cdrom" -> "/dev/sr0").
std::string CanonicalDevice(const std::string& device);

} // namespace morvane::burner
