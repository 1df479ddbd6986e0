/*
 * Owns the libburn library handle, the device list and the event queue that all devices share.
 * Initialize attaches the scanned drives first and then the pseudo-drives, so a device's index is
 * its position in devices_. ProcessEvents drains the queue on the caller's thread and hands each
 * event to its handler.
 */
#include "components/burnengine/engine.h"

#include <variant>

#include "components/burnengine/libburn_device.h"
#include "components/burnengine/libburn_library.h"

namespace morvane::burnengine {

TDVDEngineX::TDVDEngineX() : events_(std::make_shared<EventQueue>()) {}

TDVDEngineX::~TDVDEngineX() {
    // Devices stop their workers as they go; the library is finished last.
    devices_.clear();
    extraDevices_.clear();
    library_.reset();
}

bool TDVDEngineX::Initialize(bool bUseASPI, const EngineOptions& options) {
    (void)bUseASPI;
    // A second call returns at once: the options it passes are ignored and nothing is scanned
    // again.
    if (initialized_)
        return true;
    library_ = LibburnLibrary::Acquire();
    if (!library_)
        return false;
    options_ = options;
    if (options.scanDrives) {
        for (const auto& drive : library_->ScanDrives())
            AddDevice(LibburnDevice::ForDrive(library_, drive));
    }
    for (const auto& pseudo : options.pseudoDrives)
        AddDevice(LibburnDevice::ForPseudoDrive(library_, pseudo.path, pseudo.capacityBytes));
    initialized_ = true;
    return true;
}

std::shared_ptr<IDeviceX> TDVDEngineX::GetDevice(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetDeviceCount())
        return nullptr;
    return devices_[static_cast<size_t>(nIndex)];
}

int TDVDEngineX::AddDevice(std::shared_ptr<DeviceBase> device) {
    // The index is read before the push, so it equals the device's position in devices_ and
    // GetDevice(index) returns this device.
    int index = GetDeviceCount();
    device->Attach(events_, index);
    devices_.push_back(std::move(device));
    return index;
}

std::shared_ptr<IDeviceX> TDVDEngineX::OpenImageFile(const std::string& path,
                                                     bool replaceExisting) {
    if (!library_ || path.empty())
        return nullptr;
    std::shared_ptr<DeviceBase> device =
        LibburnDevice::ForImageFile(library_, path, replaceExisting);
    // Attached with -1 and kept only in extraDevices_: GetDevice and GetDeviceCount never see it,
    // but it lives until the engine is destroyed.
    device->Attach(events_, -1);
    extraDevices_.push_back(device);
    return device;
}

std::unique_ptr<IDataImageX> TDVDEngineX::CreateDataImage() {
    return CreateDvdDataImage(ImageTool{options_.genisoimage}, nextImageId_++);
}

size_t TDVDEngineX::ProcessEvents() {
    // The queue is emptied in one step, so handlers run without its lock; events posted meanwhile
    // wait for the next call.
    auto events = events_->TakeAll();
    for (const auto& event : events) {
        if (const auto* write = std::get_if<WriteStatusEvent>(&event)) {
            if (OnWriteStatus)
                OnWriteStatus(*write);
        } else if (const auto* erase = std::get_if<EraseStatusEvent>(&event)) {
            if (OnEraseStatus)
                OnEraseStatus(*erase);
        }
    }
    // The count includes events that had no handler set.
    return events.size();
}

bool TDVDEngineX::WaitForEvents(std::chrono::milliseconds limit) {
    return events_->WaitForEvent(limit);
}

void TDVDEngineX::SetEventNotifier(std::function<void()> notifier) {
    events_->SetNotifier(std::move(notifier));
}

} // namespace morvane::burnengine
