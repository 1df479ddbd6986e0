// A recorder as the engine presents it: a real drive, a pseudo-drive on a
// file, the image-file target, or the scripted test device.
#pragma once

#include <cstdint>
#include <string>

#include "components/burnengine/disc_info.h"

namespace morvane::burnengine {

// The engine's feature codes for IsFeatureSupported: whether the recorder can
// rewrite a kind of media, and whether it protects writes against buffer
// underruns.
enum DeviceFeature : int {
    kFeatureCdRwWrite = 17,
    kFeatureDvdRwWrite = 19,
    kFeatureDvdRamWrite = 22,
    kFeatureDvdPlusRwWrite = 23,
    kFeatureBdReWrite = 27,
    kFeatureUnderrunProtection = 57,
};

class IDeviceX {
public:
    virtual ~IDeviceX() = default;

    virtual bool IsWriter() const = 0;
    virtual int GetDeviceIndex() const = 0;
    // Display name: vendor and product of a drive, or the pseudo-drive's file.
    virtual std::string GetDeviceString() const = 0;
    // Where the recorder lives in the file system: the device file of a drive
    // ("/dev/sr0"), the file of a pseudo-drive or of the image-file target.
    virtual std::string GetDriveLetter() const = 0;

    // Reads the disc state again (the drive is grabbed for the time of the
    // call unless it is locked). False when the recorder cannot be reached.
    virtual bool Refresh(bool bRefreshLogicalSpace) = 0;
    // As of the last Refresh (or erase).
    virtual DiscInfo GetDiscInfo() const = 0;
    // Free blocks of 2048 bytes for a write starting now.
    virtual int64_t GetCapacityBlocks(bool bLogical) const = 0;
    // Blocks of 2048 bytes a write could take once the disc has been erased
    // (as of the last Refresh): what decides, before erasing, whether the
    // image will fit. 0 when the recorder cannot tell (a sequential disc
    // that holds data reports no room until it is blank).
    virtual int64_t GetCapacityAfterEraseBlocks() const = 0;
    virtual bool IsFeatureSupported(int dfFeature) const = 0;
    // Kilobytes per second; 0 when unknown.
    virtual int GetMaxWriteSpeed() const = 0;

    // Starts erasing in the background; OnEraseStatus reports. False when the
    // erase cannot start (no erasable disc, busy, unreachable).
    virtual bool EraseDisc(bool bQuickErase, int lWriteSpeedKbs) = 0;

    // Lock keeps the recorder reserved for this program until Unlock or Eject.
    virtual bool LockDevice() = 0;
    virtual bool UnlockDevice() = 0;
    // Gives the recorder free and opens its tray.
    virtual bool Eject() = 0;

    // True for the target that writes a new image file rather than a disc.
    virtual bool IsImageFile() const { return false; }

    // True while an erase or write runs.
    virtual bool IsBusy() const = 0;
    // Why the last operation failed: what and where (a path, the recorder)
    // and the system's reason, for the user.
    virtual std::string LastError() const = 0;
};

} // namespace morvane::burnengine
