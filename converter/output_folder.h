// Checks on the output folder before a DVD is created.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace morvane::converter {

// Whether `folder` (or, when it does not exist yet, its nearest existing
// parent) lives on an optical drive: its file system's block device is a
// CD/DVD device (SCSI peripheral type 5). `sysRoot` is where sysfs is
// mounted; tests point it at a folder of their own.
bool IsOnOpticalDrive(const std::string& folder, const std::string& sysRoot = "/sys");

using OpticalDriveTest = std::function<bool(const std::string& folder)>;

// The message key for what is wrong with the output folder, or nullopt when
// it is usable: "IDS_2" for an empty text, "IDS_3" for a folder on an
// optical drive (nothing is created then), "IDS_4" when the folder cannot be
// created with its missing parents. A usable folder exists afterwards.
[[nodiscard]] std::optional<std::string> CheckOutputFolder(const std::string& folder,
                                                           const OpticalDriveTest& onOptical);

// Creates the folder with all missing parents; true when it exists afterwards.
[[nodiscard]] bool CreateFolderWithParents(const std::string& folder);

} // namespace morvane::converter
