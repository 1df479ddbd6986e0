// The data image: the one DVD-Video folder that is to be written, its volume
// label and its size, and the write onto a device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/burnengine/device.h"
#include "components/burnengine/dvd_video_image.h"

namespace morvane::burnengine {

class IFileLayout {
public:
    virtual ~IFileLayout() = default;
    // Empties the image.
    virtual void Reset() = 0;
    // The VIDEO_TS folder the image holds; empty when none.
    virtual std::string VideoTsFolder() const = 0;
};

class IVolumeInfo {
public:
    virtual ~IVolumeInfo() = default;
    // The disc title as the user typed it.
    virtual void SetVolumeLabel(std::string title) = 0;
    virtual std::string GetVolumeLabel() const = 0;
    // The label written on the disc (see volume_label.h).
    virtual std::string EffectiveLabel() const = 0;
};

class IDataImageX {
public:
    virtual ~IDataImageX() = default;

    virtual IFileLayout& GetFileLayout() = 0;
    // Takes a DVD-Video VIDEO_TS folder (it must hold VIDEO_TS.IFO and the
    // image tool must accept it); false leaves the image as it was.
    virtual bool AddDVDVideoLayout(const std::string& sVideoTSFolder) = 0;
    virtual double GetImageSizeBytes() const = 0;
    virtual int GetBlockSize() const = 0;
    virtual IVolumeInfo& GetVolumeInfo() = 0;
    virtual void SetUnderrunProtection(bool on) = 0;

    // Starts writing onto the device (a device of the same engine); the
    // engine's OnWriteStatus reports. False when nothing started: empty
    // image, the folder no longer accepted, the disc cannot take the image
    // (no disc, holds data, too small) or the device is busy.
    virtual bool WriteDisc(const std::shared_ptr<IDeviceX>& device) = 0;
    // Asks a running write to stop.
    virtual void CancelWrite() = 0;
    virtual int32_t GetImageID() const = 0;
    virtual std::string LastError() const = 0;

    // Observes the image stream while it is written (called on a worker
    // thread with the bytes delivered so far): for diagnostics and tests.
    virtual void SetStreamHook(ImageStream::Hook hook) = 0;
};

// An empty image that makes its stream with `tool`.
std::unique_ptr<IDataImageX> CreateDvdDataImage(ImageTool tool, int32_t imageId);

} // namespace morvane::burnengine
