// A recorder driven through libburn: a real drive, a pseudo-drive (a regular
// file libburn writes like a disc), or the image-file target, which writes a
// new image file next to its final name and puts it in place only once the
// whole image has been written.
//
// Files are written with their first blocks (the volume descriptors and the
// UDF anchor) held back as zeros and put in only once everything else is on
// the disk: a write that fails, is stopped or is killed never leaves a file
// that passes for a finished disc. A failed write empties a pseudo-drive; the
// image file's temporary file is removed, and one that a killed write left
// is removed by the next write of the same image.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/burnengine/device_base.h"
#include "components/burnengine/libburn_library.h"
#include "platform/process/process.h"

namespace morvane::burnengine {

class LibburnDevice final : public DeviceBase {
public:
    enum class Kind { Drive, PseudoDrive, ImageFile };

    // A drive found by the scan.
    static std::unique_ptr<LibburnDevice> ForDrive(std::shared_ptr<LibburnLibrary> library,
                                                   const LibburnLibrary::ScannedDrive& drive);
    // A pseudo-drive on `path`; `capacityBytes` > 0 limits what it takes
    // (libburn itself offers the free space of the file system).
    static std::unique_ptr<LibburnDevice> ForPseudoDrive(std::shared_ptr<LibburnLibrary> library,
                                                         const std::string& path,
                                                         int64_t capacityBytes);
    // The image-file target at `path`. An existing file there is replaced
    // only with `replaceExisting` (the user agreed); without it the write is
    // refused, and a file that appears meanwhile is never overwritten.
    static std::unique_ptr<LibburnDevice> ForImageFile(std::shared_ptr<LibburnLibrary> library,
                                                       const std::string& path,
                                                       bool replaceExisting);
    ~LibburnDevice() override;

    Kind GetKind() const { return kind_; }

    bool IsWriter() const override { return writer_; }
    std::string GetDeviceString() const override { return name_; }
    std::string GetDriveLetter() const override { return path_; }
    bool IsImageFile() const override { return kind_ == Kind::ImageFile; }
    bool Refresh(bool bRefreshLogicalSpace) override;
    DiscInfo GetDiscInfo() const override;
    int64_t GetCapacityBlocks(bool bLogical) const override;
    int64_t GetCapacityAfterEraseBlocks() const override;
    bool IsFeatureSupported(int dfFeature) const override;
    int GetMaxWriteSpeed() const override;
    bool LockDevice() override;
    bool UnlockDevice() override;
    bool Eject() override;

protected:
    errors::Status PrepareErase(bool quick, int speedKbs) override;
    errors::Status DoErase(bool quick, int speedKbs, const EraseProgress& progress) override;
    errors::Status PrepareWrite(int64_t sizeBytes) override;
    errors::Result<WriteOutcome> DoWrite(ImageStream& stream, const WriteSettings& settings,
                                         const WriteProgress& progress,
                                         const std::atomic<bool>& cancel) override;
    errors::Status AfterWrite(bool good, int64_t sizeBytes) override;

private:
    LibburnDevice(std::shared_ptr<LibburnLibrary> library, Kind kind);

    // The grabbed drive: the locked one, or a new grab released by the caller.
    struct Use {
        GrabbedDrive* drive = nullptr;
        std::unique_ptr<GrabbedDrive> temporary;
    };
    errors::Status UseDrive(Use& use, const std::string& address);
    void ReadState(GrabbedDrive& drive); // fills the cached state below
    void RefreshImageFile();
    // For pseudo-drives and the image file: whether the path may be written
    // (see file_target.h), or why not.
    errors::Status CheckFileTarget() const;
    bool FileHoldsData() const;
    // The room of a pseudo-drive's file once emptied.
    int64_t ErasedFileCapacity() const;
    // Puts the held-back first blocks into FILE once the rest is on the disk.
    errors::Status WriteHeldBack(const std::string& file);
    // Moves the finished image file into place.
    errors::Status PlaceImageFile();

    std::shared_ptr<LibburnLibrary> library_;
    Kind kind_;
    std::string address_; // libburn address
    std::string path_;    // device file or image file
    std::string name_;
    bool writer_ = true;
    int64_t capacityLimit_ = 0;
    bool replaceExisting_ = false;

    mutable std::mutex mutex_;
    std::unique_ptr<GrabbedDrive> locked_;
    DiscInfo info_;
    int profile_ = 0;
    int role_ = 0;
    int64_t capacityBytes_ = 0;
    int64_t erasedCapacityBytes_ = 0; // room once erased; 0 when not known
    int maxWriteSpeed_ = 0;
    std::map<int, bool> features_;
    std::string writingPath_;             // image file being written (ImageFile kind)
    process::UniqueFd partLock_;          // the writer's lock on it (see leftovers.h)
    std::vector<unsigned char> heldBack_; // the first blocks of the image being written
    bool createdByWrite_ = false;         // the pseudo-drive's file did not exist before
};

} // namespace morvane::burnengine
