// Files written like discs: only a regular file, or a path where nothing is
// yet, is ever written; whatever else is at the path stays exactly as it was.
// A file holds its volume descriptors only once the whole image is in it.
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/burnengine/engine.h"
#include "components/burnengine/file_target.h"
#include "platform/paths/paths.h"
#include "tests/components/burnengine/dvd_fixture.h"
#include "tests/support/path_state.h"
#include "tests/support/temp_folder.h"

namespace morvane::burnengine {
namespace {

namespace fs = std::filesystem;
using testing::DvdFixtureFolder;
using testing::EventLog;
using testing::PumpUntil;
using testing::TempDir;

using morvane::test::PathState;
using morvane::test::TargetCase;

// Each case makes something at a path inside the test's temporary folder, or names a system
// device, and gives text that the refusal reason must contain.
const TargetCase kRefusedTargets[] = {
    {"Folder",
     [](const std::string& tmp) {
         fs::create_directories(tmp + "/folder.iso/inside");
         return tmp + "/folder.iso";
     },
     "is a folder"},
    {"NamedPipe",
     [](const std::string& tmp) {
         ::mkfifo((tmp + "/pipe.iso").c_str(), 0600);
         return tmp + "/pipe.iso";
     },
     "is a named pipe"},
    {"SymbolicLinkToAFile",
     [](const std::string& tmp) {
         // kept.txt is the link's target; the test compares its contents before and after, so
         // nothing may be written through the link.
         std::ofstream(tmp + "/kept.txt") << "the user's file";
         fs::create_symlink(tmp + "/kept.txt", tmp + "/link.iso");
         return tmp + "/link.iso";
     },
     "is a symbolic link"},
    {"DanglingSymbolicLink",
     [](const std::string& tmp) {
         // The link points at a path that does not exist, so opening it to write could create a
         // file there; it must still be refused as a link.
         fs::create_symlink(tmp + "/nowhere.iso", tmp + "/dangling.iso");
         return tmp + "/dangling.iso";
     },
     "is a symbolic link"},
    {"DevNull", [](const std::string&) { return std::string("/dev/null"); },
     "is a character device"},
    {"DevFull", [](const std::string&) { return std::string("/dev/full"); },
     "is a character device"},
    {"MissingFolder", [](const std::string& tmp) { return tmp + "/missing/disc.iso"; },
     "No such file or directory"},
    {"FolderIsAFile",
     [](const std::string& tmp) {
         std::ofstream(tmp + "/plain") << "x";
         // A regular file stands where a folder should be in the path, so the system reports it is
         // not a directory.
         return tmp + "/plain/disc.iso";
     },
     "Not a directory"},
};

class RefusedTargetTest : public ::testing::TestWithParam<TargetCase> {
protected:
    void SetUp() override { dvd_ = DvdFixtureFolder(); }
    std::string dvd_;
    TempDir tmp_;
};

TEST_P(RefusedTargetTest, IsRefusedAsImageFileAndPseudoDriveAndLeftAlone) {
    std::string path = GetParam().make(tmp_.Path());
    // The state is captured before anything inspects the path, so the final comparison catches a
    // change made by inspection, refresh, lock, erase or write.
    PathState before = PathState::Of(path);
    std::string kept = morvane::test::ReadFile(tmp_.File("kept.txt"));

    FileTarget target = InspectFileTarget(path);
    EXPECT_EQ(target.state, FileTargetState::Refused);
    EXPECT_NE(target.reason.find(GetParam().says), std::string::npos) << target.reason;
    EXPECT_NE(target.reason.find(path), std::string::npos) << "names the path: " << target.reason;

    TDVDEngineX engine;
    EngineOptions options;
    options.scanDrives = false;
    // The same path is also registered as pseudo-drive 0, so the refusal is checked both through
    // that drive and through an image file opened directly.
    options.pseudoDrives.push_back({path, 0});
    ASSERT_TRUE(engine.Initialize(false, options));
    EventLog log;
    log.Attach(engine);
    auto image = engine.CreateDataImage();
    ASSERT_TRUE(image->AddDVDVideoLayout(dvd_ + "/VIDEO_TS"));

    // Both replace values are tried, because agreeing to replace must not extend to these targets;
    // every operation on each device must fail with the reason InspectFileTarget gave.
    for (bool replace : {false, true}) {
        std::shared_ptr<IDeviceX> devices[] = {engine.GetDevice(0),
                                               engine.OpenImageFile(path, replace)};
        for (const auto& device : devices) {
            SCOPED_TRACE(device->GetDeviceString());
            EXPECT_FALSE(device->Refresh(true));
            EXPECT_EQ(device->LastError(), target.reason);
            EXPECT_EQ(device->GetCapacityBlocks(true), 0);
            EXPECT_FALSE(device->LockDevice());
            EXPECT_FALSE(device->EraseDisc(true, 0));
            EXPECT_FALSE(image->WriteDisc(device));
            EXPECT_NE(image->LastError().find(GetParam().says), std::string::npos)
                << image->LastError();
        }
    }
    // Pending events are processed once, so any write or erase event queued by the failed calls
    // would reach the log and fail the checks below.
    engine.ProcessEvents();
    EXPECT_TRUE(log.writes.empty());
    EXPECT_TRUE(log.erases.empty());
    EXPECT_TRUE(PathState::Of(path) == before) << "what is at the path stays as it was";
    EXPECT_EQ(morvane::test::ReadFile(tmp_.File("kept.txt")), kept);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTargetTest, ::testing::ValuesIn(kRefusedTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileTargetTest, RegularFilesAndNewPathsMayBeWritten) {
    TempDir tmp;
    // Flushing a temporary stream creates the file with no bytes, which InspectFileTarget reports
    // as Empty rather than Missing.
    std::ofstream(tmp.File("empty.iso")).flush();
    std::ofstream(tmp.File("data.iso")) << "12345";
    EXPECT_EQ(InspectFileTarget(tmp.File("new.iso")).state, FileTargetState::Missing);
    EXPECT_EQ(InspectFileTarget(tmp.File("empty.iso")).state, FileTargetState::Empty);
    FileTarget data = InspectFileTarget(tmp.File("data.iso"));
    EXPECT_EQ(data.state, FileTargetState::HoldsData);
    EXPECT_EQ(data.sizeBytes, 5);
    // FolderOf gives the parent part, "/" for a file at the root and "." for a bare name, so each
    // of these three shapes of path yields a usable folder.
    EXPECT_EQ(paths::FolderOf("/a/b.iso"), "/a");
    EXPECT_EQ(paths::FolderOf("/b.iso"), "/");
    EXPECT_EQ(paths::FolderOf("b.iso"), ".");
}

// Whatever a pseudo-drive's file holds is the user's until they agree to
// erase it: not only a previous image.
TEST(FileTargetTest, PseudoDriveFileWithAnythingInItHoldsData) {
    TempDir tmp;
    std::string path = tmp.File("notes.txt");
    std::ofstream(path) << "not an image, but someone's notes";
    TDVDEngineX engine;
    EngineOptions options;
    options.scanDrives = false;
    options.pseudoDrives.push_back({path, 0});
    ASSERT_TRUE(engine.Initialize(false, options));
    auto device = engine.GetDevice(0);
    // Refresh succeeds because a regular file is an accepted target; any content at all makes the
    // status HoldsData.
    ASSERT_TRUE(device->Refresh(true));
    EXPECT_EQ(device->GetDiscInfo().GetDiscStatus(), DiscInfo::kHoldsData);
    EXPECT_TRUE(device->GetDiscInfo().IsErasable());
    auto image = engine.CreateDataImage();
    ASSERT_TRUE(image->AddDVDVideoLayout(DvdFixtureFolder() + "/VIDEO_TS"));
    // Writing without erasing first is refused, and the notes are compared afterward to show
    // nothing was overwritten.
    EXPECT_FALSE(image->WriteDisc(device));
    EXPECT_EQ(morvane::test::ReadFile(path), "not an image, but someone's notes");
}

// While the image is written the file holds no volume descriptor: a write
// cut short by anything (even a kill) never leaves a file that passes for a
// disc. They are put in last.
TEST(FileTargetTest, VolumeDescriptorsAreWrittenLast) {
    TempDir tmp;
    std::string disc = tmp.File("disc.iso");
    TDVDEngineX engine;
    EngineOptions options;
    options.scanDrives = false;
    options.pseudoDrives.push_back({disc, 0});
    ASSERT_TRUE(engine.Initialize(false, options));
    EventLog log;
    log.Attach(engine);
    auto image = engine.CreateDataImage();
    ASSERT_TRUE(image->AddDVDVideoLayout(DvdFixtureFolder() + "/VIDEO_TS"));
    const auto total = static_cast<int64_t>(image->GetImageSizeBytes());

    // Once the whole image has gone to the writer, wait (in the reading
    // thread, so the writer goes on) until most of it is in the file.
    auto readAt = [&](int64_t offset, size_t count) {
        std::ifstream in(disc, std::ios::binary);
        in.seekg(offset);
        // The 0x7f fill keeps a short or failed read from looking like the zeros the checks below
        // expect.
        std::string bytes(count, '\x7f');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        return bytes;
    };
    std::string sector16, sector256;
    int64_t seen = 0;
    // The hook returns at once until the whole image has been delivered. It then polls the file
    // size up to 400 times at 10 ms (about four seconds), stops once the file is within 64 sectors
    // of 2048 bytes (131072 bytes) of total, and samples the descriptor areas at that moment.
    image->SetStreamHook([&](int64_t delivered) {
        if (delivered < total)
            return;
        for (int i = 0; i < 400; ++i) {
            std::error_code ec;
            seen = static_cast<int64_t>(fs::file_size(disc, ec));
            if (!ec && seen >= total - 64 * 2048)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // With 2048-byte sectors these are sectors 16 and 256, where the assertions expect the
        // volume descriptors and the UDF anchor once the image is complete.
        sector16 = readAt(16 * 2048, 6);
        sector256 = readAt(256 * 2048, 16);
    });
    auto device = engine.GetDevice(0);
    ASSERT_TRUE(device->Refresh(true));
    ASSERT_TRUE(image->WriteDisc(device)) << image->LastError();
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.WriteEnded(); }));
    ASSERT_EQ(log.writes.back().status, kWriteFinished) << device->LastError();

    // The samples count only if the file had grown to at least 300 sectors when they were taken,
    // so an early or empty file cannot pass the zero checks.
    ASSERT_GE(seen, 300 * 2048) << "the file was being written";
    EXPECT_EQ(sector16, std::string(6, '\0')) << "no ISO 9660 or UDF descriptor yet";
    EXPECT_EQ(sector256, std::string(16, '\0')) << "no UDF anchor yet";
    // Once the write has finished, the identifier sits one byte into sector 16.
    EXPECT_EQ(readAt(16 * 2048 + 1, 5), "CD001");
    EXPECT_EQ(testing::CheckWithPlayerLibraries(disc).titles, 2);
}

// The image-file target in a folder of its own.
class ImageFileTest : public ::testing::Test {
protected:
    // No pseudo-drives are registered; each test gets its target from OpenImageFile, writing
    // movie.iso in its own folder.
    void SetUp() override {
        EngineOptions options;
        options.scanDrives = false;
        ASSERT_TRUE(engine_.Initialize(false, options));
        log_.Attach(engine_);
        image_ = engine_.CreateDataImage();
        ASSERT_TRUE(image_->AddDVDVideoLayout(DvdFixtureFolder() + "/VIDEO_TS"));
        out_ = tmp_.File("movie.iso");
    }
    // Lists the folder so tests can confirm no temporary or side file is left next to the image.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp_.Path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    TempDir tmp_;
    TDVDEngineX engine_;
    EventLog log_;
    std::unique_ptr<IDataImageX> image_;
    std::string out_;
};

TEST_F(ImageFileTest, ExistingFileIsReplacedOnlyWhenAgreed) {
    const std::string older = "an older file the user keeps";
    std::ofstream(out_) << older;
    // Without the replace flag, an existing file makes the write fail with an "already exists"
    // message, and both its contents and the folder listing stay as they were.
    auto target = engine_.OpenImageFile(out_);
    ASSERT_TRUE(target->Refresh(true));
    EXPECT_FALSE(image_->WriteDisc(target));
    EXPECT_NE(image_->LastError().find(out_ + " already exists"), std::string::npos)
        << image_->LastError();
    EXPECT_EQ(morvane::test::ReadFile(out_), older);
    EXPECT_EQ(Entries(), std::vector<std::string>{"movie.iso"});

    // Once replacing is agreed, the same path is written and checked as a two-title disc that is
    // still the folder's only entry.
    auto agreed = engine_.OpenImageFile(out_, true);
    ASSERT_TRUE(agreed->Refresh(true));
    ASSERT_TRUE(image_->WriteDisc(agreed)) << image_->LastError();
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    EXPECT_EQ(log_.writes.back().status, kWriteFinished) << agreed->LastError();
    EXPECT_EQ(testing::CheckWithPlayerLibraries(out_).titles, 2);
    EXPECT_EQ(Entries(), std::vector<std::string>{"movie.iso"});
}

// A file that turns up at the path while the image is written is not the
// one the user agreed to lose: it stays, and the new image goes.
TEST_F(ImageFileTest, FileThatAppearsDuringTheWriteIsNotReplaced) {
    auto target = engine_.OpenImageFile(out_);
    ASSERT_TRUE(target->Refresh(true));
    bool made = false;
    // The file is created on the first call only, through exchange on made, so it turns up after
    // Refresh saw no file and after the write has begun.
    image_->SetStreamHook([&](int64_t) {
        if (!std::exchange(made, true))
            std::ofstream(out_) << "made meanwhile";
    });
    ASSERT_TRUE(image_->WriteDisc(target)) << image_->LastError();
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    // WriteDisc itself starts, and the failure comes later as the final write event; the target's
    // error says the file appeared.
    EXPECT_EQ(log_.writes.back().status, kWriteFailed);
    EXPECT_NE(target->LastError().find("appeared"), std::string::npos) << target->LastError();
    EXPECT_EQ(morvane::test::ReadFile(out_), "made meanwhile");
    EXPECT_EQ(Entries(), std::vector<std::string>{"movie.iso"});
}

} // namespace
} // namespace morvane::burnengine
