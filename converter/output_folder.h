// Checks on the output folder before a DVD is created.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/texts.h"

namespace morvane::converter {

// Whether `folder` (or, when it does not exist yet, its nearest existing
// parent) lives on an optical drive: its file system's block device is a
// CD/DVD device (SCSI peripheral type 5). `sysRoot` is where sysfs is
// mounted; tests point it at a folder of their own.
bool IsOnOpticalDrive(const std::string& folder, const std::string& sysRoot = "/sys");

using OpticalDriveTest = std::function<bool(const std::string& folder)>;

// The text of what is wrong with the output folder, or nullopt when it is
// usable: texts::kNoOutputFolder for an empty text, kOutputOnOpticalDrive
// for a folder on an optical drive (nothing is created then),
// kOutputFolderNotCreated when the folder cannot be created with its missing
// parents. A usable folder exists afterwards.
[[nodiscard]] std::optional<shell::TextId> CheckOutputFolder(const std::string& folder,
                                                             const OpticalDriveTest& onOptical);

// Creates the folder with all missing parents; true when it exists afterwards.
[[nodiscard]] bool CreateFolderWithParents(const std::string& folder);

} // namespace morvane::converter
