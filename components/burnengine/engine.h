// The burning engine: its recorders (real drives found by libburn, then the
// pseudo-drives named by the application), data images, and the two events,
// delivered on the thread that runs ProcessEvents.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/burnengine/data_image.h"
#include "components/burnengine/device.h"
#include "components/burnengine/event_queue.h"
#include "components/burnengine/events.h"
#include "components/burnengine/pseudo_drive.h"

namespace morvane::burnengine {

class DeviceBase;
class LibburnLibrary;

struct EngineOptions {
    std::vector<PseudoDriveSpec> pseudoDrives; // listed after the real recorders
    bool scanDrives = true;                    // look for real drives
    std::string genisoimage;                   // program path; empty: found on PATH
};

class TDVDEngineX {
public:
    TDVDEngineX();
    ~TDVDEngineX();
    TDVDEngineX(const TDVDEngineX&) = delete;
    TDVDEngineX& operator=(const TDVDEngineX&) = delete;

    // True when the engine can be used. bUseASPI has no meaning here.
    bool Initialize(bool bUseASPI, const EngineOptions& options = {});
    bool IsInitialized() const { return initialized_; }

    int GetDeviceCount() const { return static_cast<int>(devices_.size()); }
    // Nullptr for an index outside 0 .. count - 1.
    std::shared_ptr<IDeviceX> GetDevice(int nIndex) const;
    // Adds a device made elsewhere (the scripted test device); its index.
    int AddDevice(std::shared_ptr<DeviceBase> device);
    // A recorder that writes a new image file at `path` (not in the list).
    // A regular file already there is replaced only with `replaceExisting`;
    // anything else at the path (a folder, a device, a pipe, a link) never is.
    std::shared_ptr<IDeviceX> OpenImageFile(const std::string& path, bool replaceExisting = false);

    std::unique_ptr<IDataImageX> CreateDataImage();

    // Events. They are queued by the engine's threads and delivered by
    // ProcessEvents on the caller's thread, in order.
    std::function<void(const WriteStatusEvent&)> OnWriteStatus;
    std::function<void(const EraseStatusEvent&)> OnEraseStatus;
    // Delivers every queued event; the number delivered.
    size_t ProcessEvents();
    // Waits until an event is queued or the time is up.
    bool WaitForEvents(std::chrono::milliseconds limit);
    // Called on the engine's thread whenever an event is queued, so that a
    // window toolkit can schedule ProcessEvents on its own thread.
    void SetEventNotifier(std::function<void()> notifier);

private:
    std::shared_ptr<LibburnLibrary> library_;
    std::shared_ptr<EventQueue> events_;
    std::vector<std::shared_ptr<DeviceBase>> devices_;
    std::vector<std::shared_ptr<DeviceBase>> extraDevices_; // image-file targets
    EngineOptions options_;
    bool initialized_ = false;
    int32_t nextImageId_ = 1;
};

} // namespace morvane::burnengine
