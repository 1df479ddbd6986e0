/*
 * Holds one DVD-Video folder and a disc title as an image, and starts writing it onto a device.
 * AddDVDVideoLayout runs the image tool once to check the folder and learn its size. WriteDisc
 * builds a new ImageStream from the same folder and label and hands it to a DeviceBase, whose
 * worker owns the stream from then on. The image keeps only a weak pointer to that device, which
 * CancelWrite and the destructor use to ask the write to stop.
 */
#include "components/burnengine/data_image.h"

#include "components/burnengine/device_base.h"
#include "components/burnengine/volume_label.h"

namespace morvane::burnengine {

namespace {

class DvdDataImage final : public IDataImageX, private IFileLayout, private IVolumeInfo {
public:
    DvdDataImage(ImageTool tool, int32_t id) : tool_(std::move(tool)), id_(id) {}
    // A write still running on the device is asked to stop, because the image that started it is
    // going away.
    ~DvdDataImage() override { CancelWrite(); }

    // Both facets are private bases reached only through these getters, so each getter returns
    // this same object.
    IFileLayout& GetFileLayout() override { return *this; }
    IVolumeInfo& GetVolumeInfo() override { return *this; }

    bool AddDVDVideoLayout(const std::string& sVideoTSFolder) override {
        // The size is measured with the label in effect now. On failure the folder and size keep
        // their former values.
        auto blocks = ImageSizeBlocks(tool_, sVideoTSFolder, EffectiveLabel());
        if (!blocks) {
            lastError_ = blocks.Message();
            return false;
        }
        folder_ = sVideoTSFolder;
        sizeBlocks_ = *blocks;
        lastError_.clear();
        return true;
    }

    // Blocks times the block size: for example, 1000 blocks give 1000 × kImageBlockSize bytes. The
    // result is 0 while the image is empty.
    double GetImageSizeBytes() const override {
        return static_cast<double>(sizeBlocks_) * kImageBlockSize;
    }
    int GetBlockSize() const override { return kImageBlockSize; }
    void SetUnderrunProtection(bool on) override { underrunProtection_ = on; }

    bool WriteDisc(const std::shared_ptr<IDeviceX>& device) override {
        // Only the engine's own devices can run a write; any other IDeviceX is refused here.
        auto base = std::dynamic_pointer_cast<DeviceBase>(device);
        if (!base) {
            lastError_ = "the device does not belong to the engine";
            return false;
        }
        if (folder_.empty()) {
            lastError_ = "the image is empty";
            return false;
        }
        // The image is made again from the folder as it is now.
        auto opened = ImageStream::Open(tool_, folder_, EffectiveLabel());
        if (!opened) {
            lastError_ = opened.Message();
            return false;
        }
        std::unique_ptr<ImageStream> stream = std::move(*opened);
        // The size is taken again from the new stream, because the folder may have changed since
        // AddDVDVideoLayout.
        sizeBlocks_ = stream->SizeBlocks();
        if (hook_)
            stream->SetHook(hook_);
        WriteSettings settings;
        settings.imageId = id_;
        settings.underrunProtection = underrunProtection_;
        if (!base->StartWrite(std::move(stream), settings)) {
            lastError_ = base->LastError();
            return false;
        }
        lastError_.clear();
        // The pointer is weak, so the image does not keep the device alive, and CancelWrite does
        // nothing once the device is gone.
        writing_ = base;
        return true;
    }

    void CancelWrite() override {
        if (auto device = writing_.lock())
            device->CancelWrite();
    }

    int32_t GetImageID() const override { return id_; }
    std::string LastError() const override { return lastError_; }
    void SetStreamHook(ImageStream::Hook hook) override { hook_ = std::move(hook); }

    // IFileLayout
    void Reset() override {
        // Only the folder and size are emptied; the title, hook and underrun setting stay.
        folder_.clear();
        sizeBlocks_ = 0;
    }
    std::string VideoTsFolder() const override { return folder_; }

    // IVolumeInfo
    void SetVolumeLabel(std::string title) override { title_ = std::move(title); }
    std::string GetVolumeLabel() const override { return title_; }
    std::string EffectiveLabel() const override { return VolumeLabelFromTitle(title_); }

private:
    ImageTool tool_;
    int32_t id_;
    std::string folder_;
    int64_t sizeBlocks_ = 0;
    std::string title_;
    bool underrunProtection_ = true;
    std::string lastError_;
    ImageStream::Hook hook_;
    std::weak_ptr<DeviceBase> writing_;
};

} // namespace

std::unique_ptr<IDataImageX> CreateDvdDataImage(ImageTool tool, int32_t imageId) {
    return std::make_unique<DvdDataImage>(std::move(tool), imageId);
}

} // namespace morvane::burnengine
