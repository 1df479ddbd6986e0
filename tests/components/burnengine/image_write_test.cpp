// Writing DVD-Video images with real libburn onto pseudo-drives and image
// files, made by real genisoimage from a real DVD folder.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/burnengine/engine.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::burnengine {
namespace {

namespace fs = std::filesystem;
using testing::CheckWithPlayerLibraries;
using testing::DvdFixtureFolder;
using testing::EventLog;
using testing::LsdvdTitles;
using testing::PumpUntil;
using testing::RunTool;
using testing::TempDir;

// Returns -1 when the size can't be read, for example when the file does not exist, so tests can
// tell a missing file from an empty one (0); the cancel test's EXPECT_LE(..., 0) accepts both.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

// Sorted so comparisons with expected vectors do not depend on directory iteration order; without
// an error_code, directory_iterator throws if dir is missing.
std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Member order matters: members are destroyed in reverse, so tmp_ outlives engine_, image_ and
// device_, and the temporary files stay in place until the engine is gone.
class ImageWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // disc_ is only a path here; the capacity test checks that no file exists there before a
        // write.
        dvd_ = DvdFixtureFolder();
        disc_ = tmp_.File("disc.iso");
    }

    // An engine with one pseudo-drive (index 0) on disc_.
    void StartEngine(int64_t capacity = 0) {
        // ASSERTs in this void helper only leave the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. log_ is attached before the image
        // exists, so every write event is recorded.
        EngineOptions options;
        // With drive scanning off, the only device is the pseudo-drive, so index 0 is always
        // disc_; the count check confirms this.
        options.scanDrives = false;
        // A capacity of 0 is the same value the pseudo-drive parser gives when an entry names no
        // capacity.
        options.pseudoDrives.push_back({disc_, capacity});
        ASSERT_TRUE(engine_.Initialize(false, options));
        ASSERT_EQ(engine_.GetDeviceCount(), 1);
        device_ = engine_.GetDevice(0);
        log_.Attach(engine_);
        image_ = engine_.CreateDataImage();
        ASSERT_TRUE(image_->AddDVDVideoLayout(dvd_ + "/VIDEO_TS")) << image_->LastError();
    }

    void WriteAndWait(const std::shared_ptr<IDeviceX>& device) {
        // WriteDisc only starts the write; the result arrives as events, which PumpUntil delivers
        // until the log sees the write end.
        ASSERT_TRUE(image_->WriteDisc(device)) << image_->LastError();
        ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    }

    bool SawFinished() const {
        // Looks at every recorded write event, not only the last one, so a Finished followed by
        // some other status still counts.
        return std::any_of(log_.writes.begin(), log_.writes.end(),
                           [](const auto& e) { return e.status == kWriteFinished; });
    }

    TempDir tmp_;
    std::string dvd_, disc_;
    TDVDEngineX engine_;
    std::shared_ptr<IDeviceX> device_;
    std::unique_ptr<IDataImageX> image_;
    EventLog log_;
};

TEST_F(ImageWriteTest, PseudoDriveReceivesAPlayableDvdVideoImage) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    // The label is set before writing; the checks below expect it upper-cased, with spaces turned
    // into underscores, in both the UDF and the ISO volume descriptors.
    image_->GetVolumeInfo().SetVolumeLabel("My Holiday 2024");
    // Refresh(true) reloads the disc state, so the blank check sees the current file on disc_.
    ASSERT_TRUE(device_->Refresh(true));
    EXPECT_EQ(device_->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(device_));

    // back() is the last event, which ends the write; the assertion message carries the device's
    // error text if the write did not finish.
    ASSERT_EQ(log_.writes.back().status, kWriteFinished) << device_->LastError();
    EXPECT_EQ(log_.writes.back().nImageProgress, 100);
    // Progress must never go backwards between consecutive events, and it ends at exactly 100.
    for (size_t i = 1; i < log_.writes.size(); ++i)
        EXPECT_GE(log_.writes[i].nImageProgress, log_.writes[i - 1].nImageProgress);
    // The pseudo-disc file must end where the image ends, with no padding up to any capacity.
    EXPECT_EQ(FileSize(disc_), static_cast<int64_t>(image_->GetImageSizeBytes()));

    auto titles = LsdvdTitles(disc_);
    EXPECT_EQ(titles.size(), 2u);
    // The titles read back must match the source folder's, not just their count.
    EXPECT_EQ(titles, LsdvdTitles(dvd_));

    std::string udf = RunTool({"udfinfo", disc_});
    EXPECT_NE(udf.find("udfrev=1.02"), std::string::npos) << udf;
    EXPECT_NE(udf.find("label=MY_HOLIDAY_2024"), std::string::npos) << udf;
    std::string iso = RunTool({"isoinfo", "-d", "-i", disc_});
    EXPECT_NE(iso.find("Volume id: MY_HOLIDAY_2024"), std::string::npos) << iso;
    std::string listing = RunTool({"isoinfo", "-l", "-i", disc_});
    // Only VIDEO_TS was passed to AddDVDVideoLayout, yet the image also holds an AUDIO_TS folder.
    EXPECT_NE(listing.find("/VIDEO_TS/"), std::string::npos);
    EXPECT_NE(listing.find("/AUDIO_TS/"), std::string::npos);
    EXPECT_EQ(listing.find(".complete"), std::string::npos) << "only the two DVD folders";

    // Reads the image through the DVD player libraries: title count, navigation open and title
    // count, and reading of title blocks.
    auto player = CheckWithPlayerLibraries(disc_);
    EXPECT_EQ(player.titles, 2);
    EXPECT_TRUE(player.navOpens);
    EXPECT_EQ(player.navTitles, 2);
    EXPECT_TRUE(player.readsTitleBlocks);
}

TEST_F(ImageWriteTest, WrittenPseudoDriveHoldsDataUntilQuickErased) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(device_));
    ASSERT_EQ(log_.writes.back().status, kWriteFinished);

    // After the write, the refreshed pseudo-drive reports itself as erasable DVD-RAM that holds
    // data.
    ASSERT_TRUE(device_->Refresh(true));
    DiscInfo info = device_->GetDiscInfo();
    EXPECT_EQ(info.GetMediaType(), kMediaDvdRam);
    EXPECT_TRUE(info.IsDVDMediaType());
    EXPECT_TRUE(info.IsErasable());
    EXPECT_NE(info.GetDiscStatus(), DiscInfo::kBlank);
    EXPECT_TRUE(device_->IsFeatureSupported(kFeatureDvdRamWrite));

    // The device is locked around the erase and the rewrite, and unlocked only after the second
    // write.
    ASSERT_TRUE(device_->LockDevice());
    // true requests a quick erase. The checks below show that on a pseudo-drive it truncates the
    // backing file to 0 bytes and leaves the disc blank.
    ASSERT_TRUE(device_->EraseDisc(true, device_->GetMaxWriteSpeed()));
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.EraseEnded(); }));
    EXPECT_EQ(log_.erases.back().status, kEraseComplete);
    EXPECT_EQ(log_.erases.back().nDeviceIndex, 0);
    EXPECT_EQ(device_->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
    EXPECT_EQ(FileSize(disc_), 0);

    // The erased disc takes a new image.
    log_.writes.clear();
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(device_));
    EXPECT_EQ(log_.writes.back().status, kWriteFinished);
    EXPECT_TRUE(device_->UnlockDevice());
    EXPECT_EQ(LsdvdTitles(disc_).size(), 2u);
}

TEST_F(ImageWriteTest, DiscHoldingDataIsNotOverwrittenWithoutErase) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(device_));
    ASSERT_EQ(log_.writes.back().status, kWriteFinished);
    // Refresh makes the device see the data just written; WriteDisc must then refuse at once,
    // returning false with "holds data" in its error, and leave the file untouched.
    ASSERT_TRUE(device_->Refresh(true));
    int64_t before = FileSize(disc_);
    EXPECT_FALSE(image_->WriteDisc(device_));
    EXPECT_NE(image_->LastError().find("holds data"), std::string::npos);
    EXPECT_EQ(FileSize(disc_), before);
}

TEST_F(ImageWriteTest, ImageLargerThanTheCapacityIsRefusedBeforeWriting) {
    // 1 MiB is 1048576 bytes, and 1048576 / 2048 = 512 blocks, which the capacity check expects.
    ASSERT_NO_FATAL_FAILURE(StartEngine(1024 * 1024)); // 1 MiB: the image is larger
    ASSERT_TRUE(device_->Refresh(true));
    EXPECT_EQ(device_->GetCapacityBlocks(true), 512);
    ASSERT_GT(image_->GetImageSizeBytes(), 1024.0 * 1024);
    // The refusal is synchronous: WriteDisc returns false with "room" in its error, and no backing
    // file is created.
    EXPECT_FALSE(image_->WriteDisc(device_));
    EXPECT_NE(image_->LastError().find("room"), std::string::npos) << image_->LastError();
    EXPECT_FALSE(fs::exists(disc_));
    // Draining queued events first means an empty log shows that no write event was posted at all.
    engine_.ProcessEvents();
    EXPECT_TRUE(log_.writes.empty());
    EXPECT_FALSE(device_->IsBusy());
}

TEST_F(ImageWriteTest, ImageExactlyAsLargeAsTheCapacityIsWritten) {
    int64_t size = 0;
    {
        TDVDEngineX probe;
        EngineOptions options;
        options.scanDrives = false;
        ASSERT_TRUE(probe.Initialize(false, options));
        auto image = probe.CreateDataImage();
        ASSERT_TRUE(image->AddDVDVideoLayout(dvd_ + "/VIDEO_TS"));
        size = static_cast<int64_t>(image->GetImageSizeBytes());
    }
    ASSERT_NO_FATAL_FAILURE(StartEngine(size));
    ASSERT_TRUE(device_->Refresh(true));
    // The capacity must be exactly the image size. It is whole blocks because image sizes are
    // multiples of 2048, as AddLayoutTest checks.
    EXPECT_EQ(device_->GetCapacityBlocks(true) * 2048, size);
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(device_));
    EXPECT_EQ(log_.writes.back().status, kWriteFinished);
    EXPECT_EQ(FileSize(disc_), size);
}

// Cancelling in the middle: the stream is held half-way until the cancel
// has been asked for, so the cancel always lands inside the write.
class CancelTest : public ImageWriteTest {
protected:
    void HoldHalfWay() {
        // The hook receives the bytes delivered so far. For a 10,000,000-byte image, half is
        // 5,000,000; calls below that return at once.
        int64_t half = static_cast<int64_t>(image_->GetImageSizeBytes()) / 2;
        // The hook runs on the thread that streams the image, not the test thread, because the
        // test thread must set cancelled_ while the hook waits.
        image_->SetStreamHook([this, half](int64_t delivered) {
            if (delivered < half)
                return;
            std::unique_lock lock(mutex_);
            reachedHalf_ = true;
            cv_.notify_all();
            // Once cancelled_ is true, later calls pass this wait at once. The 60-second limit
            // stops a broken test from hanging forever.
            cv_.wait_for(lock, std::chrono::seconds(60), [this] { return cancelled_; });
        });
    }
    void CancelAtHalf(const std::shared_ptr<IDeviceX>& writing) {
        {
            std::unique_lock lock(mutex_);
            // Blocks the test thread until the stream is parked half-way, or fails after 60
            // seconds.
            ASSERT_TRUE(
                cv_.wait_for(lock, std::chrono::seconds(60), [this] { return reachedHalf_; }));
        }
        // Delivers the events queued so far before checking that the device still reports the
        // write as busy.
        engine_.ProcessEvents();
        EXPECT_TRUE(writing->IsBusy());
        // The cancel is requested while the stream is parked, and cancelled_ is set only
        // afterwards. This order makes the stream resume only once the cancel is pending.
        image_->CancelWrite();
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        // Notifies after the lock is released, so the woken hook can take the mutex at once.
        cv_.notify_all();
    }

    // reachedHalf_ and cancelled_ are shared by the hook thread and the test thread, and are read
    // and written only under mutex_.
    std::mutex mutex_;
    std::condition_variable cv_;
    bool reachedHalf_ = false, cancelled_ = false;
};

TEST_F(CancelTest, CancelledWriteEndsWithoutFinishedAndLeavesNoPartialImage) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    HoldHalfWay();
    ASSERT_TRUE(image_->WriteDisc(device_));
    CancelAtHalf(device_);
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    // A cancelled write ends with kWriteEnded and bCancel set, never with kWriteFinished at any
    // point.
    EXPECT_EQ(log_.writes.back().status, kWriteEnded);
    EXPECT_TRUE(log_.writes.back().bCancel);
    EXPECT_FALSE(SawFinished());
    // A missing file (-1) and an empty one (0) both count as a blank pseudo-disc.
    EXPECT_LE(FileSize(disc_), 0) << "a cancelled write leaves a blank pseudo-disc";
    ASSERT_TRUE(device_->Refresh(true));
    EXPECT_EQ(device_->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
}

TEST_F(CancelTest, CancelledImageFileLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    std::string out = tmp_.File("out.iso");
    auto target = engine_.OpenImageFile(out);
    ASSERT_TRUE(target->Refresh(true));
    HoldHalfWay();
    ASSERT_TRUE(image_->WriteDisc(target));
    CancelAtHalf(target);
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    EXPECT_EQ(log_.writes.back().status, kWriteEnded);
    EXPECT_FALSE(SawFinished());
    // The whole temp folder must be empty: no partial out.iso and no leftover files. This also
    // shows that the unused pseudo-drive never created disc.iso.
    EXPECT_EQ(FolderEntries(tmp_.Path()), std::vector<std::string>{});
}

TEST_F(ImageWriteTest, ImageFileAppearsOnlyWhenComplete) {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    std::string out = tmp_.File("movie.iso");
    { std::ofstream(out) << "an older file that the new image replaces"; }
    auto target = engine_.OpenImageFile(out, true);
    ASSERT_TRUE(target->Refresh(true));
    EXPECT_EQ(target->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
    EXPECT_TRUE(target->GetDiscInfo().IsDVDMediaType());
    ASSERT_NO_FATAL_FAILURE(WriteAndWait(target));
    ASSERT_EQ(log_.writes.back().status, kWriteFinished) << target->LastError();
    // Only movie.iso remains in the folder, so the write leaves no other files beside it.
    EXPECT_EQ(FolderEntries(tmp_.Path()), std::vector<std::string>{"movie.iso"});
    EXPECT_EQ(FileSize(out), static_cast<int64_t>(image_->GetImageSizeBytes()));
    EXPECT_EQ(CheckWithPlayerLibraries(out).titles, 2);
}

// make builds or picks a folder from the fixture path and the case's temp dir and returns it;
// accepted is the expected AddDVDVideoLayout result.
struct FolderCase {
    const char* name;
    std::function<std::string(const std::string& dvd, const std::string& tmp)> make;
    bool accepted;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class AddLayoutTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AddLayoutTest, AcceptsOnlyVideoTsFolders) {
    TempDir tmp;
    std::string dvd = DvdFixtureFolder();
    TDVDEngineX engine;
    EngineOptions options;
    options.scanDrives = false;
    ASSERT_TRUE(engine.Initialize(false, options));
    auto image = engine.CreateDataImage();
    std::string folder = GetParam().make(dvd, tmp.Path());
    // Each case gets its own engine and temp dir, so folders built by make do not leak between
    // cases.
    EXPECT_EQ(image->AddDVDVideoLayout(folder), GetParam().accepted) << folder;
    if (GetParam().accepted) {
        // The stored folder must equal the path exactly as given, trailing slash included.
        EXPECT_EQ(image->GetFileLayout().VideoTsFolder(), folder);
        EXPECT_GT(image->GetImageSizeBytes(), 1024.0 * 1024);
        // An accepted layout sizes the image in whole 2048-byte blocks and above 1 MiB; a rejected
        // one leaves the size at 0 and sets an error.
        EXPECT_EQ(std::fmod(image->GetImageSizeBytes(), 2048.0), 0.0);
    } else {
        EXPECT_EQ(image->GetImageSizeBytes(), 0.0);
        EXPECT_FALSE(image->LastError().empty());
    }
}

// The last argument names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Folders, AddLayoutTest,
    ::testing::Values(
        FolderCase{"VideoTs", [](auto& dvd, auto&) { return dvd + "/VIDEO_TS"; }, true},
        FolderCase{"VideoTsWithSlash", [](auto& dvd, auto&) { return dvd + "/VIDEO_TS/"; }, true},
        FolderCase{"ParentOfVideoTs", [](auto& dvd, auto&) { return dvd; }, false},
        FolderCase{"Missing", [](auto&, auto& tmp) { return tmp + "/nothing"; }, false},
        FolderCase{"Empty", [](auto&, auto&) { return std::string(); }, false},
        FolderCase{"LowerCaseFolderName",
                   [](auto& dvd, auto& tmp) {
                       // A lower-case folder name is accepted, as long as the files inside keep
                       // their upper-case names.
                       testing::CopyTree(dvd + "/VIDEO_TS", tmp + "/video_ts");
                       return tmp + "/video_ts";
                   },
                   true},
        FolderCase{"LowerCaseFileNames",
                   [](auto& dvd, auto& tmp) {
                       fs::create_directories(tmp + "/VIDEO_TS");
                       for (const auto& e : fs::directory_iterator(dvd + "/VIDEO_TS")) {
                           std::string name = e.path().filename().string();
                           // Lower-casing the file names makes the folder be rejected, even though
                           // the folder name stays VIDEO_TS.
                           std::transform(name.begin(), name.end(), name.begin(), ::tolower);
                           fs::copy_file(e.path(), tmp + "/VIDEO_TS/" + name);
                       }
                       return tmp + "/VIDEO_TS";
                   },
                   false},
        FolderCase{"IfoWithoutTitles",
                   [](auto&, auto& tmp) {
                       fs::create_directories(tmp + "/VIDEO_TS");
                       // The folder has the right file name but not real IFO content; the
                       // rejection shows the contents are checked, not only the names.
                       std::ofstream(tmp + "/VIDEO_TS/VIDEO_TS.IFO") << "not an IFO file";
                       return tmp + "/VIDEO_TS";
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::burnengine
