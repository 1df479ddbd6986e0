// The texts of the download step that are not a control's caption: the
// question the download window asks about a program of the catalogue, and
// the messages after the download. Kept under [Shell/frmDownload] of the
// translation file.
#pragma once

#include <string_view>

#include "shell/texts.h"

namespace morvane::shell::qt {

inline constexpr std::string_view kDownloadWindow = "frmDownload";
inline constexpr std::string_view kFinishDownloadWindow = "frmFinishDownload";

// The download window's message for a program of the "Freeware" menu.
inline constexpr TextId kDownloadProgramQuestion{
    "Shell", kDownloadWindow, "IDS_1",
    "This program is not installed on your computer yet. Would you like to download and "
    "install it now?"};

// The downloaded installer is not the published one; its folder is shown.
inline constexpr TextId kInstallerNotGenuine{
    "Shell", kDownloadWindow, "IDS_2",
    "The downloaded installer is not the one we published, so it was not started. Its folder "
    "is now open: please delete the file and try again later."};

// The installer is there but could not be started; followed by its path.
inline constexpr TextId kInstallerNotStarted{
    "Shell", kDownloadWindow, "IDS_3",
    "The installer was downloaded, but it could not be started. You will find it here:"};

// The catalogue entry names no usable installer file.
inline constexpr TextId kInstallerEntryIncomplete{
    "Shell", kDownloadWindow, "IDS_4",
    "This program cannot be downloaded: its entry in the program list is incomplete."};

// The folder for installers cannot be made; followed by its path.
inline constexpr TextId kInstallationsFolderMissing{
    "Shell", kDownloadWindow, "IDS_5", "The folder for downloaded installers cannot be created:"};

} // namespace morvane::shell::qt
