#include "components/burnengine/libburn_device.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <libburn/libburn.h>

#include "components/burnengine/features.h"
#include "components/burnengine/file_target.h"
#include "components/burnengine/leftovers.h"
#include "components/burnengine/media.h"
#include "platform/paths/paths.h"

namespace morvane::burnengine {

using namespace burn; // libburn's C++ declarations

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int64_t kBlock = kImageBlockSize;
// What a quick erase of overwritable media clears: the volume descriptors.
constexpr int64_t kQuickEraseBytes = 64 * 1024;
// libburn's own ceiling for files and block devices.
constexpr int64_t kMaxBlocks = 0x7ffffff0;
// The blocks of a file target written last: the system area, the ISO 9660
// and UDF volume descriptors from block 16 on, and the UDF anchor at 256.
constexpr int64_t kHeldBackBytes = 257 * kBlock;

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::string LibburnReason(const std::string& fallback) {
    std::string why = LibburnLibrary::TakeMessages();
    return why.empty() ? fallback : why;
}

// A volume descriptor at sector 16: ISO 9660 ("CD001") or a UDF volume
// recognition sequence ("BEA01", "NSR02", "NSR03", "TEA01").
bool HoldsVolumeDescriptor(burn_drive* drive) {
    std::vector<char> sector(kBlock);
    off_t count = 0;
    if (burn_read_data(drive, 16 * kBlock, sector.data(), kBlock, &count, 2 | 4) <= 0 || count < 6)
        return false;
    std::string id(sector.data() + 1, 5);
    return id == "CD001" || id == "BEA01" || id == "NSR02" || id == "NSR03" || id == "TEA01";
}

bool IsSequentialErasableProfile(int profile) {
    return profile == 0x0a || profile == 0x14;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The image written by libburn, read through our stream: a source of fixed
// size whose reads fail once the stream fails or is cancelled. With
// `heldBack`, the first bytes go there and libburn gets zeros in their place.
struct StreamSource {
    ImageStream* stream;
    off_t fixedSize;
    std::vector<unsigned char>* heldBack = nullptr;
    int64_t offset = 0;
};

int SourceRead(burn_source* source, unsigned char* buffer, int size) {
    auto* data = static_cast<StreamSource*>(source->data);
    long n = data->stream->Read(buffer, size);
    if (n > 0 && data->heldBack && data->offset < static_cast<int64_t>(data->heldBack->size())) {
        int64_t count =
            std::min<int64_t>(n, static_cast<int64_t>(data->heldBack->size()) - data->offset);
        std::memcpy(data->heldBack->data() + data->offset, buffer, static_cast<size_t>(count));
        std::memset(buffer, 0, static_cast<size_t>(count));
    }
    if (n > 0)
        data->offset += n;
    return static_cast<int>(n);
}

off_t SourceGetSize(burn_source* source) {
    return static_cast<StreamSource*>(source->data)->fixedSize;
}

int SourceSetSize(burn_source* source, off_t size) {
    static_cast<StreamSource*>(source->data)->fixedSize = size;
    return 1;
}

void SourceFree(burn_source* source) {
    delete static_cast<StreamSource*>(source->data);
}

burn_source* NewStreamSource(ImageStream& stream, std::vector<unsigned char>* heldBack) {
    auto* source = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
    if (!source)
        return nullptr;
    source->refcount = 1;
    source->read = SourceRead;
    source->read_sub = nullptr;
    source->get_size = SourceGetSize;
    source->set_size = SourceSetSize;
    source->free_data = SourceFree;
    source->data = new StreamSource{&stream, static_cast<off_t>(stream.SizeBytes()), heldBack, 0};
    return source;
}

// Everything one burn_disc_write needs, freed in reverse order.
class WriteJob {
public:
    ~WriteJob() {
        Lock lock(LibburnLibrary::Mutex());
        if (opts)
            burn_write_opts_free(opts);
        if (disc)
            burn_disc_free(disc);
        if (session)
            burn_session_free(session);
        if (track)
            burn_track_free(track);
        if (source)
            burn_source_free(source);
    }
    burn_source* source = nullptr;
    burn_track* track = nullptr;
    burn_session* session = nullptr;
    burn_disc* disc = nullptr;
    burn_write_opts* opts = nullptr;
};

} // namespace

LibburnDevice::LibburnDevice(std::shared_ptr<LibburnLibrary> library, Kind kind)
    : library_(std::move(library)), kind_(kind) {}

LibburnDevice::~LibburnDevice() {
    StopWorker();
    std::lock_guard lock(mutex_);
    locked_.reset();
}

std::unique_ptr<LibburnDevice> LibburnDevice::ForDrive(std::shared_ptr<LibburnLibrary> library,
                                                       const LibburnLibrary::ScannedDrive& drive) {
    std::unique_ptr<LibburnDevice> d(new LibburnDevice(std::move(library), Kind::Drive));
    d->address_ = drive.address;
    d->path_ = drive.address;
    d->name_ = drive.name.empty() ? drive.address : drive.name;
    d->writer_ = drive.writer;
    return d;
}

std::unique_ptr<LibburnDevice>
LibburnDevice::ForPseudoDrive(std::shared_ptr<LibburnLibrary> library, const std::string& path,
                              int64_t capacityBytes) {
    std::unique_ptr<LibburnDevice> d(new LibburnDevice(std::move(library), Kind::PseudoDrive));
    d->address_ = "stdio:" + path;
    d->path_ = path;
    d->name_ = "Pseudo-drive " + path;
    d->capacityLimit_ = capacityBytes;
    return d;
}

std::unique_ptr<LibburnDevice> LibburnDevice::ForImageFile(std::shared_ptr<LibburnLibrary> library,
                                                           const std::string& path,
                                                           bool replaceExisting) {
    std::unique_ptr<LibburnDevice> d(new LibburnDevice(std::move(library), Kind::ImageFile));
    d->path_ = path;
    d->replaceExisting_ = replaceExisting;
    d->name_ = "Image file " + path;
    return d;
}

errors::Status LibburnDevice::CheckFileTarget() const {
    if (kind_ == Kind::Drive)
        return {};
    FileTarget target = InspectFileTarget(path_);
    if (target.state != FileTargetState::Refused)
        return {};
    return errors::Fail(target.reason);
}

bool LibburnDevice::FileHoldsData() const {
    return InspectFileTarget(path_).state == FileTargetState::HoldsData;
}

errors::Status LibburnDevice::UseDrive(Use& use, const std::string& address) {
    if (locked_) {
        use.drive = locked_.get();
        return {};
    }
    auto grabbed = GrabbedDrive::Grab(address);
    if (!grabbed)
        return grabbed.Error();
    use.temporary = std::move(*grabbed);
    use.drive = use.temporary.get();
    return {};
}

void LibburnDevice::ReadState(GrabbedDrive& grabbed) {
    Lock lock(LibburnLibrary::Mutex());
    burn_drive* d = grabbed.Drive();
    burn_disc_status status = burn_disc_get_status(d);
    for (int tries = 0; status == BURN_DISC_UNREADY && tries < 20; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = burn_disc_get_status(d);
    }
    int profile = 0;
    char profileName[80] = {};
    if (burn_disc_get_profile(d, &profile, profileName) <= 0)
        profile = 0;
    role_ = burn_drive_get_drive_role(d);
    profile_ = profile;
    features_.clear();
    maxWriteSpeed_ = burn_drive_get_write_speed(d);
    off_t space = burn_disc_available_space(d, nullptr);
    capacityBytes_ = std::min<int64_t>(space > 0 ? space : 0, kMaxBlocks * kBlock);

    if (role_ == 2 || role_ == 3) {
        // A file: random access files behave like DVD-RAM, sequential ones
        // like a blank DVD-R. A file with anything in it holds data: what is
        // there is the user's until they agree to erase it.
        bool random = role_ == 2;
        bool data =
            random && (kind_ == Kind::PseudoDrive ? FileHoldsData() : HoldsVolumeDescriptor(d));
        info_ = DiscInfo(random ? kMediaDvdRam : kMediaDvdR, random,
                         data ? DiscInfo::kHoldsData : DiscInfo::kBlank, profileName);
        if (capacityLimit_ > 0)
            capacityBytes_ = std::min(capacityBytes_, capacityLimit_);
        erasedCapacityBytes_ =
            random && IsRegularFile(path_) ? ErasedFileCapacity() : capacityBytes_;
        for (int f : {kFeatureDvdRamWrite, kFeatureDvdRwWrite, kFeatureDvdPlusRwWrite,
                      kFeatureCdRwWrite, kFeatureBdReWrite})
            features_[f] = random;
        features_[kFeatureUnderrunProtection] = false;
        return;
    }

    if (status == BURN_DISC_EMPTY || profile == 0) {
        info_ = DiscInfo(kMediaNone, false, DiscInfo::kBlank);
        capacityBytes_ = 0;
        erasedCapacityBytes_ = 0;
    } else {
        int media = MediaCodeFromProfile(profile);
        bool data = status == BURN_DISC_FULL || status == BURN_DISC_APPENDABLE ||
                    status == BURN_DISC_UNSUITABLE ||
                    (status == BURN_DISC_BLANK && IsOverwritableProfile(profile) &&
                     HoldsVolumeDescriptor(d));
        bool erasable = status != BURN_DISC_UNSUITABLE &&
                        (IsOverwritableProfile(profile) ||
                         (IsSequentialErasableProfile(profile) && burn_disc_erasable(d)));
        info_ =
            DiscInfo(media, erasable, data ? DiscInfo::kHoldsData : DiscInfo::kBlank, profileName);
        // Overwritable media are written from their start whatever they
        // hold; a sequential disc tells its room only once it is blank.
        erasedCapacityBytes_ = erasable ? capacityBytes_ : 0;
        if (data && !IsOverwritableProfile(profile)) {
            capacityBytes_ = 0;
            erasedCapacityBytes_ = 0;
        }
    }
    auto lookup = [d](unsigned code) -> std::optional<std::vector<uint8_t>> {
        unsigned char flags = 0, length = 0;
        unsigned char* data = nullptr;
        int rc = burn_drive_get_feature(d, code, &flags, &length, &data, nullptr);
        if (rc <= 0) {
            std::free(data);
            return std::nullopt;
        }
        std::vector<uint8_t> bytes(data, data + (data ? length : 0));
        std::free(data);
        return bytes;
    };
    for (int f : {kFeatureDvdRamWrite, kFeatureDvdRwWrite, kFeatureDvdPlusRwWrite,
                  kFeatureCdRwWrite, kFeatureBdReWrite, kFeatureUnderrunProtection})
        features_[f] = EngineFeatureSupported(f, lookup);
}

void LibburnDevice::RefreshImageFile() {
    // A new file every time: always blank, sized by the free space where it goes.
    struct statvfs fsInfo {};
    int64_t space = 0;
    if (::statvfs(paths::FolderOf(path_).c_str(), &fsInfo) == 0)
        space = static_cast<int64_t>(fsInfo.f_bavail) * static_cast<int64_t>(fsInfo.f_frsize);
    // A file being replaced gives its room back once the new one is in place,
    // but both exist while the new one is written: its size is not counted.
    capacityBytes_ = std::min<int64_t>(space, kMaxBlocks * kBlock);
    erasedCapacityBytes_ = 0;
    info_ = DiscInfo(kMediaDvdRam, false, DiscInfo::kBlank, "image file");
    role_ = 2;
    profile_ = kProfileStdioFile;
    maxWriteSpeed_ = 0;
    features_.clear();
}

bool LibburnDevice::Refresh(bool bRefreshLogicalSpace) {
    (void)bRefreshLogicalSpace; // the free space is always read again
    if (IsBusy()) {
        SetLastError("the recorder is busy");
        return false;
    }
    std::lock_guard lock(mutex_);
    if (auto target = locked_ ? errors::Status() : CheckFileTarget(); !target) {
        SetLastError(target.Message());
        info_ = DiscInfo();
        capacityBytes_ = 0;
        erasedCapacityBytes_ = 0;
        return false;
    }
    if (kind_ == Kind::ImageFile) {
        RefreshImageFile();
        return true;
    }
    Use use;
    if (auto used = UseDrive(use, address_); !used) {
        SetLastError(used.Message());
        info_ = DiscInfo();
        capacityBytes_ = 0;
        erasedCapacityBytes_ = 0;
        return false;
    }
    ReadState(*use.drive);
    return true;
}

DiscInfo LibburnDevice::GetDiscInfo() const {
    std::lock_guard lock(mutex_);
    return info_;
}

int64_t LibburnDevice::GetCapacityBlocks(bool bLogical) const {
    (void)bLogical; // data blocks of 2048 bytes either way
    std::lock_guard lock(mutex_);
    return capacityBytes_ / kBlock;
}

int64_t LibburnDevice::GetCapacityAfterEraseBlocks() const {
    std::lock_guard lock(mutex_);
    return erasedCapacityBytes_ / kBlock;
}

int64_t LibburnDevice::ErasedFileCapacity() const {
    // Erasing empties the file: its blocks join the free space of its file
    // system, and the pseudo-drive's own limit still holds.
    struct statvfs fsInfo {};
    if (::statvfs(paths::FolderOf(path_).c_str(), &fsInfo) != 0)
        return 0;
    int64_t space = static_cast<int64_t>(fsInfo.f_bavail) * static_cast<int64_t>(fsInfo.f_frsize);
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        space += static_cast<int64_t>(st.st_blocks) * 512;
    space = std::min<int64_t>(space, kMaxBlocks * kBlock);
    return capacityLimit_ > 0 ? std::min(space, capacityLimit_) : space;
}

bool LibburnDevice::IsFeatureSupported(int dfFeature) const {
    std::lock_guard lock(mutex_);
    auto it = features_.find(dfFeature);
    return it != features_.end() && it->second;
}

int LibburnDevice::GetMaxWriteSpeed() const {
    std::lock_guard lock(mutex_);
    return maxWriteSpeed_;
}

bool LibburnDevice::LockDevice() {
    if (kind_ == Kind::ImageFile) {
        // Nothing to reserve; a target that can never be written says so.
        auto target = CheckFileTarget();
        if (target)
            return true;
        SetLastError(target.Message());
        return false;
    }
    if (IsBusy()) {
        SetLastError("the recorder is busy");
        return false;
    }
    std::lock_guard lock(mutex_);
    if (locked_)
        return true;
    if (auto target = CheckFileTarget(); !target) {
        SetLastError(target.Message());
        return false;
    }
    auto grabbed = GrabbedDrive::Grab(address_);
    if (!grabbed) {
        SetLastError(grabbed.Message());
        return false;
    }
    locked_ = std::move(*grabbed);
    ReadState(*locked_);
    return true;
}

bool LibburnDevice::UnlockDevice() {
    if (kind_ == Kind::ImageFile)
        return true;
    if (IsBusy()) {
        SetLastError("the recorder is busy");
        return false;
    }
    std::lock_guard lock(mutex_);
    locked_.reset();
    return true;
}

bool LibburnDevice::Eject() {
    if (kind_ != Kind::Drive)
        return UnlockDevice();
    if (IsBusy()) {
        SetLastError("the recorder is busy");
        return false;
    }
    std::lock_guard lock(mutex_);
    std::unique_ptr<GrabbedDrive> drive = std::move(locked_);
    if (!drive) {
        auto grabbed = GrabbedDrive::Grab(address_);
        if (!grabbed) {
            SetLastError(grabbed.Message());
            return false;
        }
        drive = std::move(*grabbed);
    }
    drive->Release(true);
    info_ = DiscInfo();
    capacityBytes_ = 0;
    erasedCapacityBytes_ = 0;
    return true;
}

errors::Status LibburnDevice::PrepareErase(bool quick, int speedKbs) {
    (void)quick, (void)speedKbs;
    std::lock_guard lock(mutex_);
    if (kind_ == Kind::ImageFile || !info_.IsErasable())
        return errors::Fail("the disc cannot be erased");
    if (locked_)
        return {};
    return CheckFileTarget();
}

errors::Status LibburnDevice::DoErase(bool quick, int speedKbs, const EraseProgress& progress) {
    // The device lock is taken only for moments: the caller's thread must
    // keep answering questions while the disc is erased. Nothing else
    // changes the device meanwhile, as every other operation refuses to run
    // while it is busy.
    progress(0);
    Use use;
    {
        std::lock_guard lock(mutex_);
        if (auto used = UseDrive(use, address_); !used)
            return used;
    }
    burn_drive* d = use.drive->Drive();
    bool ok = false;
    std::string error;

    if (role_ == 2 && IsRegularFile(path_)) {
        // An image file used as a disc is blank once it is empty.
        ok = ::truncate(path_.c_str(), 0) == 0;
        if (!ok)
            error = Errno("cannot empty " + path_);
    } else if (role_ == 2 || IsOverwritableProfile(profile_)) {
        // Overwritable media have nothing to blank: clearing the volume
        // descriptors makes the disc read as blank.
        std::vector<char> zeros(kQuickEraseBytes, 0);
        Lock libburn(LibburnLibrary::Mutex());
        ok = burn_random_access_write(d, 0, zeros.data(), kQuickEraseBytes, 1) == 1;
        if (!ok)
            error = LibburnReason("cannot clear the start of the disc");
    } else {
        {
            Lock libburn(LibburnLibrary::Mutex());
            if (speedKbs > 0)
                burn_drive_set_speed(d, 0, speedKbs);
            burn_disc_erase(d, quick ? 1 : 0);
        }
        for (;;) {
            burn_progress p{};
            burn_drive_status s;
            {
                Lock libburn(LibburnLibrary::Mutex());
                s = burn_drive_get_status(d, &p);
            }
            if (s == BURN_DRIVE_IDLE)
                break;
            if (p.sectors > 0)
                progress(static_cast<int>(int64_t(p.sector) * 100 / p.sectors));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        Lock libburn(LibburnLibrary::Mutex());
        ok = burn_drive_wrote_well(d) == 1;
        if (!ok)
            error = LibburnReason("the recorder could not erase the disc");
    }
    {
        Lock libburn(LibburnLibrary::Mutex());
        burn_drive_re_assess(d, 0);
    }
    {
        std::lock_guard lock(mutex_);
        ReadState(*use.drive);
    }
    if (!ok)
        return errors::Fail(error);
    progress(100);
    return {};
}

errors::Status LibburnDevice::PrepareWrite(int64_t sizeBytes) {
    std::lock_guard lock(mutex_);
    // Nothing that is not a regular file is ever written over.
    if (auto target = CheckFileTarget(); !target)
        return target;
    createdByWrite_ =
        kind_ == Kind::PseudoDrive && InspectFileTarget(path_).state == FileTargetState::Missing;
    if (kind_ == Kind::ImageFile && !replaceExisting_ && FileHoldsData())
        return errors::Fail(path_ + " already exists; it is replaced only when that is asked for");
    // The decision rests on the disc as it is now, not as last refreshed.
    if (kind_ == Kind::ImageFile) {
        RefreshImageFile();
    } else {
        Use use;
        if (auto used = UseDrive(use, address_); !used)
            return used;
        ReadState(*use.drive);
    }
    if (info_.GetMediaType() == kMediaNone)
        return errors::Fail("there is no disc in the recorder");
    if (info_.GetDiscStatus() != DiscInfo::kBlank)
        return errors::Fail("the disc holds data");
    // libburn does not check the room on files: nothing starts that cannot end.
    if (sizeBytes > capacityBytes_)
        return errors::Fail("the image needs " + std::to_string(sizeBytes) +
                            " bytes but the disc has room for " + std::to_string(capacityBytes_));
    if (kind_ == Kind::ImageFile) {
        // What killed writes of this image left beside it goes first; the
        // file of a write still running stays.
        RemoveDeadPartFiles(paths::FolderOf(path_), paths::FileNameOf(path_));
        for (int tries = 0; !partLock_ && tries < 10; ++tries) {
            std::string pattern =
                paths::FolderOf(path_) + "/." + paths::FileNameOf(path_) + ".XXXXXX.part";
            process::UniqueFd fd(::mkstemps(pattern.data(), 5));
            if (!fd)
                return errors::Fail(Errno("cannot create a file in " + paths::FolderOf(path_)));
            (void)::fchmod(fd.get(), 0644);
            if (LockAsWriter(fd.get(), pattern)) {
                partLock_ = std::move(fd);
                writingPath_ = pattern;
            } else {
                (void)::unlink(pattern.c_str());
            }
        }
        if (!partLock_)
            return errors::Fail("cannot hold a new file in " + paths::FolderOf(path_));
    }
    return {};
}

errors::Result<LibburnDevice::WriteOutcome>
LibburnDevice::DoWrite(ImageStream& stream, const WriteSettings& settings,
                       const WriteProgress& progress, const std::atomic<bool>& cancel) {
    // As with erasing, the device lock is held only for moments.
    Use use;
    {
        std::lock_guard lock(mutex_);
        std::string address = kind_ == Kind::ImageFile ? "stdio:" + writingPath_ : address_;
        if (auto used = UseDrive(use, address); !used)
            return used.Error();
    }
    burn_drive* d = use.drive->Drive();

    WriteJob job;
    {
        Lock libburn(LibburnLibrary::Mutex());
        // Files get their volume descriptors last; a disc cannot be
        // written out of order.
        bool holdBack = kind_ != Kind::Drive && role_ == 2;
        heldBack_.assign(holdBack ? std::min<int64_t>(kHeldBackBytes, stream.SizeBytes()) : 0, 0);
        job.source = NewStreamSource(stream, holdBack ? &heldBack_ : nullptr);
        job.track = burn_track_create();
        job.session = burn_session_create();
        job.disc = burn_disc_create();
        job.opts = burn_write_opts_new(d);
        if (!job.source || !job.track || !job.session || !job.disc || !job.opts)
            return errors::Fail("out of memory");
        burn_track_define_data(job.track, 0, 0, 1, BURN_MODE1);
        if (burn_track_set_source(job.track, job.source) != BURN_SOURCE_OK ||
            burn_session_add_track(job.session, job.track, BURN_POS_END) <= 0 ||
            burn_disc_add_session(job.disc, job.session, BURN_POS_END) <= 0)
            return errors::Fail(LibburnReason("cannot describe the disc to write"));
        burn_write_opts_set_multi(job.opts, 0); // a DVD-Video disc is closed
        burn_write_opts_set_underrun_proof(job.opts, settings.underrunProtection ? 1 : 0);
        burn_drive_set_speed(d, 0, 0);
        char reasons[BURN_REASONS_LEN] = {};
        if (burn_write_opts_auto_write_type(job.opts, job.disc, reasons, 0) == BURN_WRITE_NONE)
            return errors::Fail(std::string("the recorder cannot write this disc: ") + reasons);
        burn_disc_write(job.opts, job.disc);
    }

    bool cancelSent = false;
    for (;;) {
        burn_progress p{};
        burn_drive_status s;
        {
            Lock libburn(LibburnLibrary::Mutex());
            s = burn_drive_get_status(d, &p);
            if (cancel.load() && !cancelSent && s != BURN_DRIVE_IDLE) {
                burn_drive_cancel(d);
                cancelSent = true;
            }
        }
        if (s == BURN_DRIVE_IDLE)
            break;
        if (s == BURN_DRIVE_WRITING && p.sectors > 0)
            progress(p.sector, p.sectors);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    bool well;
    std::string error;
    {
        Lock libburn(LibburnLibrary::Mutex());
        well = burn_drive_wrote_well(d) == 1;
        if (!well)
            error = "writing " + path_ +
                    " failed: " + LibburnReason("the recorder reported a write error");
    }
    if (well)
        progress(stream.SizeBlocks(), stream.SizeBlocks());
    if (cancel.load())
        return WriteOutcome::Cancelled;
    if (!well)
        return errors::Fail(error);
    return WriteOutcome::Finished;
}

errors::Status LibburnDevice::WriteHeldBack(const std::string& file) {
    if (heldBack_.empty())
        return {};
    process::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return errors::Fail(Errno("cannot finish " + path_));
    // The rest of the image reaches the disk before the blocks that make it
    // a disc.
    bool ok = ::fdatasync(fd.get()) == 0;
    size_t done = 0;
    while (ok && done < heldBack_.size()) {
        ssize_t n = ::pwrite(fd.get(), heldBack_.data() + done, heldBack_.size() - done,
                             static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && ::fdatasync(fd.get()) == 0;
    if (!ok)
        return errors::Fail(Errno("cannot finish " + path_));
    return {};
}

errors::Status LibburnDevice::PlaceImageFile() {
    if (replaceExisting_) {
        // Agreed to replace a file; whatever else came to be there meanwhile
        // stays.
        if (auto target = CheckFileTarget(); !target)
            return target;
        if (::rename(writingPath_.c_str(), path_.c_str()) != 0)
            return errors::Fail(Errno("cannot put the image in place as " + path_));
        return {};
    }
    // Nothing was there: nothing that appeared since is replaced either.
    if (::renameat2(AT_FDCWD, writingPath_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno == EINVAL || errno == ENOSYS) {
        // The file system cannot rename without replacing: a hard link can.
        if (::link(writingPath_.c_str(), path_.c_str()) == 0) {
            (void)::unlink(writingPath_.c_str());
            return {};
        }
    }
    if (errno == EEXIST)
        return errors::Fail(path_ + " appeared while the image was written; it was left as it is");
    return errors::Fail(Errno("cannot put the image in place as " + path_));
}

errors::Status LibburnDevice::AfterWrite(bool good, int64_t sizeBytes) {
    std::lock_guard lock(mutex_);
    errors::Status done;
    if (kind_ == Kind::ImageFile) {
        if (good) {
            done = WriteHeldBack(writingPath_);
            if (done)
                done = PlaceImageFile();
        }
        if (!good || !done)
            (void)::unlink(writingPath_.c_str());
        partLock_.reset(); // only once the file is in place or gone
        writingPath_.clear();
        heldBack_.clear();
        RefreshImageFile();
        return done;
    }
    if (kind_ == Kind::PseudoDrive && IsRegularFile(path_)) {
        // libburn leaves what lay behind the new image in place, and a broken
        // write would leave a partial image: the file keeps exactly the
        // image, or nothing.
        if (::truncate(path_.c_str(), good ? sizeBytes : 0) != 0)
            done = errors::Fail(Errno("cannot set the size of " + path_));
        if (good && done)
            done = WriteHeldBack(path_);
        if (good && !done)
            (void)::truncate(path_.c_str(), 0);
        // A file the write made goes again with the write.
        if ((!good || !done) && createdByWrite_)
            (void)::unlink(path_.c_str());
    }
    createdByWrite_ = false;
    heldBack_.clear();
    // The disc state changed; read it again from the drive when it is held.
    if (locked_) {
        {
            Lock libburn(LibburnLibrary::Mutex());
            burn_drive_re_assess(locked_->Drive(), 0);
        }
        ReadState(*locked_);
    } else {
        bool holds = good && done.Ok();
        info_ = DiscInfo(info_.GetMediaType(), info_.IsErasable(),
                         holds ? DiscInfo::kHoldsData : info_.GetDiscStatus(), info_.ProfileName());
    }
    return done;
}

} // namespace morvane::burnengine
