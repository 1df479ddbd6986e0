// torvesk-cli's commands and the burner's own command line, end to end.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "burner/settings.h"
#include "shell/fileversion.h"
#include "tests/burner/cli_fixture.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;
using morvane::testing::CheckWithPlayerLibraries;
using morvane::testing::LsdvdTitles;
using morvane::testing::RunTool;
using testing::CliResult;
using testing::CliTest;
using testing::Has;

// The last recorder as the burner stored it in settings, or "" when nothing is stored. The tests
// compare it with pseudo-drive file paths, so a recorder is remembered by its path.
std::string Remembered() {
    return shell::TRegedit(kBurnerKey).ReadString(kLastRecorderValue, "");
}

// Images the fixture's DVD folder into an ISO. The title "Cli Test" becomes the disc label
// CLI_TEST, which appears both in the output and as the ISO volume id. The image must list the
// same two titles as the folder and open in the player libraries.
TEST_F(CliTest, ImageCommandWritesAPlayableDvdVideoImage) {
    std::string out = tmp_.File("movie.iso");
    CliResult r = Run({"image", "--label", "Cli Test", dvd_, out});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r.output, "Disc label: CLI_TEST (from the title \"Cli Test\")")) << r.output;
    EXPECT_TRUE(Has(r.output, "The image file has been written successfully.")) << r.output;
    // Writing an image file is reported as writing, never as a burn.
    EXPECT_FALSE(Has(r.output, "burned")) << r.output;
    EXPECT_EQ(LsdvdTitles(out), LsdvdTitles(dvd_));
    EXPECT_EQ(LsdvdTitles(out).size(), 2u);
    EXPECT_TRUE(Has(RunTool({"udfinfo", out}), "udfrev=1.02"));
    EXPECT_TRUE(Has(RunTool({"isoinfo", "-d", "-i", out}), "Volume id: CLI_TEST"));
    auto player = CheckWithPlayerLibraries(out);
    EXPECT_EQ(player.titles, 2);
    EXPECT_TRUE(player.navOpens);
    EXPECT_TRUE(player.readsTitleBlocks);
    EXPECT_EQ(Remembered(), "") << "an image file is no recorder to remember";
}

// The pseudo-drive file does not exist yet. The devices listing shows it as index, name and media
// type, separated by tabs, and also mentions the file:PATH form of naming a target.
TEST_F(CliTest, BurnOntoAPseudoDriveAsksBeforeErasingIt) {
    std::string disc = tmp_.File("disc.iso");
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc}));
    CliResult devices = Run({"devices"});
    ASSERT_EQ(devices.exitCode, 0) << devices.output;
    EXPECT_TRUE(Has(devices.output, "0\tPseudo-drive " + disc + "\tDVD-RAM")) << devices.output;
    EXPECT_TRUE(Has(devices.output, "file:PATH"));

    // The source is a file inside VIDEO_TS rather than the folder, and the command still accepts
    // it. A successful burn makes info report the disc as holding data and stores the drive's path
    // as the remembered recorder.
    CliResult first = Run({"burn", "0", dvd_ + "/VIDEO_TS/VIDEO_TS.IFO"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Has(first.output, "The DVD has been burned successfully.")) << first.output;
    EXPECT_EQ(LsdvdTitles(disc).size(), 2u);
    EXPECT_TRUE(Has(Run({"info", disc}).output, "holds data"));
    EXPECT_EQ(Remembered(), disc);

    // Holding data now: without a terminal to say yes on, nothing is erased.
    std::string before = Contents(disc);
    CliResult refused = Run({"burn", "--label", "Other", "0", dvd_});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Has(refused.output, "already holds data")) << refused.output;
    EXPECT_TRUE(Has(refused.output, "There is no terminal to answer on")) << refused.output;
    EXPECT_EQ(Contents(disc), before);

    // --yes answers the erase question ahead of time. The rewritten disc then carries the new
    // label, which shows up as the volume id OTHER.
    CliResult again = Run({"burn", "--yes", "--label", "Other", "0", dvd_});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(Has(RunTool({"isoinfo", "-d", "-i", disc}), "Volume id: OTHER"));
}

TEST_F(CliTest, TooSmallTargetIsRefusedBeforeWriting) {
    std::string disc = tmp_.File("small.iso");
    // The part after "|" limits the pseudo-drive's capacity to 1000000 bytes. Since 1000000 /
    // 1048576 = 0.95, the message reports 0.95 Mb, with Mb counted as 2^20 bytes.
    ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({disc + "|1000000"}));
    CliResult r = Run({"burn", "--yes", "0", dvd_});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.output, "There is not enough room on the disc.")) << r.output;
    EXPECT_TRUE(Has(r.output, "0.95 Mb can be written on the disc.")) << r.output;
    // The room check happens before anything is written, so the disc file is never created.
    EXPECT_FALSE(fs::exists(disc));
}

// Exit code 2 marks a malformed command line. Exit code 1 marks a well-formed request that fails
// when carried out: an unknown recorder, or a source that is not a DVD folder. An unknown first
// word followed by fromapp and autostart is still reported as an unknown command.
TEST_F(CliTest, BadArgumentsAreReported) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "Usage:"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"frobnicate", "fromapp", "autostart"}, 2, "unknown command"},
        {{"burn", "0"}, 2, "Usage:"},
        {{"burn", "--speed", "4", "0", "x"}, 2, "unknown option --speed"},
        {{"image", "--label"}, 2, "--label needs a text"},
        {{"image", "--eject", "a", "b.iso"}, 2, "Usage:"},
        {{"burn", "file:", "x"}, 2, "file: needs the path"},
        {{"burn", "7", "/nowhere"}, 1, "no recorder 7"},
        {{"info", "/dev/none"}, 1, "no recorder /dev/none"},
        {{"image", "/nowhere", "x.iso"}, 1, "This is not a DVD-Video folder"},
    };
    for (const auto& c : cases) {
        CliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << ::testing::PrintToString(c.args) << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << ::testing::PrintToString(c.args) << r.output;
    }
    // x.iso is a relative path in the working directory. None of the failing cases above may have
    // created it.
    EXPECT_FALSE(fs::exists("x.iso"));
}

// A DVD-Video folder that cannot be imaged says why: the image tool is
// missing (and which package brings it), or a file is too large for an image
// (which one, and how large). It is not called "not a DVD-Video folder".
TEST_F(CliTest, FolderThatCannotBeImagedSaysTheRealCause) {
    struct Case {
        const char* name;
        // prepare may change the spawn options, as the missing-tool case does with PATH. It
        // returns the folder to image.
        std::function<std::string(process::SpawnOptions&)> prepare; // returns the folder
        std::vector<std::string> says;
    };
    const std::string big = tmp_.File("big/VIDEO_TS");
    const Case cases[] = {
        {"ImageToolMissing",
         [&](process::SpawnOptions& options) {
             fs::create_directories(tmp_.File("empty-bin"));
             // PATH points only at an empty directory, so the CLI cannot find genisoimage, while
             // the DVD folder itself stays valid.
             options.extraEnv = {"PATH=" + tmp_.File("empty-bin")};
             return dvd_;
         },
         {"genisoimage was not found", "install the package genisoimage"}},
        {"FileOver4GiB",
         [&](process::SpawnOptions&) {
             fs::create_directories(tmp_.File("big"));
             morvane::testing::CopyTree(dvd_ + "/VIDEO_TS", big);
             // Resizing makes a sparse file of 4500000000 bytes without writing any data.
             // 4500000000 / 2^30 = 4.19, which matches the GiB figure in the expected message.
             fs::resize_file(big + "/VTS_01_1.VOB", 4500000000u); // sparse
             return tmp_.File("big");
         },
         {big + "/VTS_01_1.VOB is too large for a disc image: 4500000000 bytes (4.19 GiB)",
          "smaller than 4 GiB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image = tmp_.File(std::string(c.name) + ".iso");
        // Options puts the program in front of the arguments, so argv[2] is the empty folder
        // placeholder. It is filled in only after prepare has run, because prepare is what builds
        // the folder.
        auto options = Options({"image", "", image});
        options.argv[2] = c.prepare(options);
        CliResult r = Run(options);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(Has(r.output, "The DVD folder cannot be burned.")) << r.output;
        for (const auto& part : c.says)
            EXPECT_TRUE(Has(r.output, part)) << r.output;
        EXPECT_FALSE(Has(r.output, "not a DVD-Video folder")) << r.output;
        // A failed image leaves no file behind at the target.
        EXPECT_FALSE(fs::exists(image));
    }
}

// File names reach the terminal with their control characters escaped.
TEST_F(CliTest, FileNamesAreShownWithControlCharactersEscaped) {
    // The name embeds ESC ] 0 ; title BEL. The literal is split so that "b" is not read as a
    // further hex digit of \x07.
    std::string folder = tmp_.File("a\x1b]0;title\x07"
                                   "b");
    fs::create_directories(folder);
    morvane::testing::CopyTree(dvd_ + "/VIDEO_TS", folder + "/VIDEO_TS");
    CliResult r = Run({"image", folder, tmp_.File("movie.iso")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Escaped bytes appear as \x followed by two uppercase hex digits, so no raw ESC or BEL byte
    // reaches the output.
    EXPECT_TRUE(Has(r.output, "a\\x1B]0;title\\x07b/VIDEO_TS")) << r.output;
    EXPECT_FALSE(Has(r.output, "\x1b")) << r.output;
    EXPECT_FALSE(Has(r.output, "\x07")) << r.output;
}

// This test works on a copy in its own TempDir, so the shared fixture folder is never written
// into.
TEST_F(CliTest, ImageFileIsNotWrittenIntoTheDvdFolder) {
    morvane::testing::TempDir copy;
    morvane::testing::CopyTree(dvd_ + "/VIDEO_TS", copy.File("VIDEO_TS"));
    // The source is the copy's root, the parent of VIDEO_TS, while the target lies inside
    // VIDEO_TS.
    CliResult r = Run({"image", copy.Path(), copy.File("VIDEO_TS/out.iso")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.output, "inside the DVD folder")) << r.output;
    EXPECT_FALSE(fs::exists(copy.File("VIDEO_TS/out.iso")));
}

TEST_F(CliTest, VersionIsTheProjectVersionBuiltIntoTheProgram) {
    CliResult r = Run({"--version"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // --version prints exactly one line. The version stored in the CLI binary's file-version data
    // must match the one it prints.
    EXPECT_EQ(r.output, std::string("Torvesk ") + MORVANE_PROJECT_FILE_VERSION + "\n");
    EXPECT_EQ(shell::GetFileVersionText(TORVESK_CLI), MORVANE_PROJECT_FILE_VERSION);
}

// What went wrong, and where, in the system's own words.
TEST_F(CliTest, FailuresSayWhatWentWrongAndWhere) {
    std::string missing = tmp_.File("missing/movie.iso");
    CliResult r = Run({"image", dvd_, missing});
    EXPECT_EQ(r.exitCode, 1);
    // The message names the target file, then the directory that could not be used, then the
    // system's error text.
    EXPECT_TRUE(Has(r.output, "cannot create " + missing + ": " + tmp_.File("missing") +
                                  ": No such file or directory"))
        << r.output;
    // A failure to create the file prints no report of how much can be written.
    EXPECT_FALSE(Has(r.output, "can be written")) << r.output;

    // A write that runs out of room (here: the file size limit) names the
    // file and the system's reason, and leaves nothing behind.
    std::string out = tmp_.File("limited/movie.iso");
    fs::create_directories(tmp_.File("limited"));
    auto options = Options({"image", dvd_, out});
    // prlimit caps the size of any file the child may write at 1000000 bytes. Writing the image
    // therefore fails partway through with EFBIG, which the system reports as "File too large".
    options.argv.insert(options.argv.begin(), {"prlimit", "--fsize=1000000"});
    CliResult limited = Run(options);
    EXPECT_EQ(limited.exitCode, 1) << limited.output;
    EXPECT_TRUE(Has(limited.output, "Writing the disc failed.\n\nwriting " + out + " failed: "))
        << limited.output;
    EXPECT_TRUE(Has(limited.output, "(File too large)")) << limited.output;
    // The limited directory must end up empty after the failure.
    EXPECT_TRUE(fs::is_empty(tmp_.File("limited"))) << "no partial image, no temporary file";
}

// An image file on a read-only file system: a private mount namespace gets a
// read-only file system of its own, where the machine allows one.
TEST_F(CliTest, ReadOnlyFileSystemIsNamedAsTheReason) {
    std::string folder = tmp_.File("readonly");
    fs::create_directories(folder);
    process::SpawnOptions options;
    // unshare -r and -m give the shell a mapped-root user namespace with its own mount namespace.
    // The shell mounts a read-only tmpfs over $1 (the folder), prints "mounted" only if that
    // worked, and then execs $0 (the CLI) to image $2 (dvd_) into the read-only folder.
    options.argv = {"unshare",
                    "-rm",
                    "sh",
                    "-c",
                    "mount -t tmpfs -o ro none \"$1\" && echo mounted && "
                    "exec \"$0\" image \"$2\" \"$1/movie.iso\"",
                    TORVESK_CLI,
                    folder,
                    dvd_};
    // With stdin null, the CLI has no terminal to read from.
    options.stdIn = process::Redirect::Null();
    CliResult r = Run(options);
    // If "mounted" is missing, the machine did not allow the private mount, so the test is skipped
    // instead of failing.
    if (!Has(r.output, "mounted"))
        GTEST_SKIP() << "no private read-only mount here: " << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r.output, "cannot create " + folder + "/movie.iso: " + folder +
                                  ": Read-only file system"))
        << r.output;
    EXPECT_FALSE(Has(r.output, "can be written")) << r.output;
}

// The form the converter starts the burner with.
class BurnerCommandLineTest : public CliTest {
protected:
    // Each test gets a folder whose name contains a blank, with VIDEO_TS as a symlink to the
    // fixture's VIDEO_TS. It also gets two pseudo-drives whose files do not exist until something
    // is burned onto them.
    void SetUp() override {
        CliTest::SetUp();
        // The converter quotes the folder: it may hold blanks.
        folder_ = tmp_.File("My DVD");
        fs::create_directories(folder_);
        fs::create_directory_symlink(dvd_ + "/VIDEO_TS", folder_ + "/VIDEO_TS");
        first_ = tmp_.File("first.iso");
        second_ = tmp_.File("second.iso");
        ASSERT_NO_FATAL_FAILURE(SetPseudoDrives({first_, second_}));
    }
    std::string folder_, first_, second_;
};

TEST_F(BurnerCommandLineTest, WithoutAutostartShowsTheFolderAndTheRecorders) {
    CliResult r = Run({folder_, "fromapp"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r.output, "DVD folder: " + folder_ + "/VIDEO_TS\n")) << r.output;
    EXPECT_TRUE(Has(r.output, "Size:       2.")) << r.output;
    // The "*" marks the recorder that would be used: here index 0, because no recorder is
    // remembered yet.
    EXPECT_TRUE(Has(r.output, "* 0\tPseudo-drive " + first_ + "\n  1\tPseudo-drive " + second_))
        << r.output;
    // Without autostart, neither drive file is created.
    EXPECT_FALSE(fs::exists(first_));
    EXPECT_FALSE(fs::exists(second_));
}

TEST_F(BurnerCommandLineTest, AutostartBurnsOntoTheRememberedRecorderElseTheFirst) {
    // With no remembered recorder, autostart burns onto the first drive and then remembers it. The
    // second drive's file stays absent.
    CliResult r = Run({folder_, "fromapp", "autostart"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r.output, "The DVD has been burned successfully.")) << r.output;
    EXPECT_EQ(LsdvdTitles(first_).size(), 2u);
    EXPECT_FALSE(fs::exists(second_));
    EXPECT_EQ(Remembered(), first_);

    // A burn through the burn command also updates the remembered recorder, and the "*" in the
    // listing moves to index 1.
    ASSERT_EQ(Run({"burn", "1", dvd_}).exitCode, 0);
    EXPECT_EQ(Remembered(), second_);
    CliResult shown = Run({folder_, "fromapp"});
    EXPECT_TRUE(Has(shown.output, "  0\tPseudo-drive " + first_ + "\n* 1\tPseudo-drive " + second_))
        << shown.output;

    // The remembered recorder now holds data: autostart asks too, and with
    // nobody to answer nothing is erased.
    std::string before = Contents(second_);
    CliResult refused = Run({folder_, "fromapp", "autostart"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Has(refused.output, "Do you want to erase it")) << refused.output;
    EXPECT_TRUE(Has(refused.output, "There is no terminal to answer on, so the answer is no."))
        << refused.output;
    // The refusal points to burn --yes as the way to erase the disc without a terminal.
    EXPECT_TRUE(Has(refused.output, "burn --yes")) << refused.output;
    EXPECT_EQ(Contents(second_), before);
}

TEST_F(BurnerCommandLineTest, RefusalsAndFailuresEndNonZeroWithTheirMessage) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> pseudoDrives;
        const char* says;
    };
    // The cases cover a temp directory that is not a DVD folder, a drive capped at 1000000 bytes,
    // no drives at all, and a drive file whose parent directory is missing, so the file cannot be
    // created.
    const Case cases[] = {
        {{tmp_.Path(), "fromapp", "autostart"}, {first_}, "This is not a DVD-Video folder"},
        {{folder_, "fromapp", "autostart"}, {first_ + "|1000000"}, "not enough room"},
        {{folder_, "fromapp", "autostart"}, {}, "No DVD recorder was found."},
        {{folder_, "fromapp", "autostart"},
         {tmp_.File("missing/disc.iso")},
         "The recorder cannot be used.\n\ncannot create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Each case replaces the pseudo-drive list, so no drive setting carries over from one case
        // to the next.
        ASSERT_NO_FATAL_FAILURE(SetPseudoDrives(c.pseudoDrives));
        CliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(Has(r.output, c.says)) << r.output;
    }
    // first_ is never created in any case: each failure happens before anything is written to it.
    EXPECT_FALSE(fs::exists(first_));
}

} // namespace
} // namespace morvane::burner
