/*
 * Tests CreateDvdFolders, which prepares an output folder for a DVD-Video build. It must create
 * every missing level of the path and leave empty AUDIO_TS and VIDEO_TS folders inside it. Old
 * content in those folders is removed, except dot-named entries in VIDEO_TS and anything beside
 * the two folders. Links are removed as links and never followed. The function returns false,
 * without touching anything behind the link or file, when VIDEO_TS is a link or a file sits where
 * a folder belongs.
 */
#include "components/authoring/output_folders.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::TempFolder;
namespace {

namespace fs = std::filesystem;

// Creates or overwrites a small regular file; the temporary stream closes at the end of the
// statement, so the file is complete when the next line runs.
void Touch(const std::string& path) {
    std::ofstream(path) << "data";
}

// Each test gets a fresh root folder, and `root / "..."` yields the joined path as a string.
class OutputFoldersTest : public ::testing::Test {
protected:
    morvane::test::TempFolder root;
};

// None of a, b or c exists beforehand, so every level must be made before the two DVD folders.
TEST_F(OutputFoldersTest, MissingLevelsAreCreatedOneByOne) {
    std::string out = root / "a/b/c";
    ASSERT_TRUE(CreateDvdFolders(out));
    EXPECT_TRUE(fs::is_directory(out + "/AUDIO_TS"));
    EXPECT_TRUE(fs::is_directory(out + "/VIDEO_TS"));
    EXPECT_TRUE(fs::is_empty(out + "/AUDIO_TS"));
    // Trailing separators and doubled ones change nothing.
    EXPECT_TRUE(CreateDvdFolders(root / "x//y/"));
    EXPECT_TRUE(fs::is_directory(root / "x/y/VIDEO_TS"));
}

// Files and nested folders in VIDEO_TS must go recursively, while the dot folder keeps its
// content, and notes.txt and Temp_DoNotDelete beside VIDEO_TS are kept.
TEST_F(OutputFoldersTest, OldContentOfVideoTsGoesButDotFoldersAndTheRestStay) {
    std::string out = root / "dvd";
    fs::create_directories(out + "/VIDEO_TS/sub/deeper");
    fs::create_directories(out + "/VIDEO_TS/.keep");
    fs::create_directories(out + "/Temp_DoNotDelete");
    Touch(out + "/VIDEO_TS/VTS_01_1.VOB");
    Touch(out + "/VIDEO_TS/sub/file");
    Touch(out + "/VIDEO_TS/sub/deeper/file");
    Touch(out + "/VIDEO_TS/.keep/inside");
    Touch(out + "/AUDIO_TS/stray");
    Touch(out + "/notes.txt");
    Touch(out + "/Temp_DoNotDelete/movie_0.mpg");

    ASSERT_TRUE(CreateDvdFolders(out));
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS/sub"));
    EXPECT_FALSE(fs::exists(out + "/AUDIO_TS/stray"));
    EXPECT_TRUE(fs::exists(out + "/VIDEO_TS/.keep/inside"));
    EXPECT_TRUE(fs::exists(out + "/notes.txt"));
    EXPECT_TRUE(fs::exists(out + "/Temp_DoNotDelete/movie_0.mpg"));
}

// A folder link, a file link and a dangling link all must vanish from VIDEO_TS while the files
// they point at survive; the dangling one has no target to follow.
TEST_F(OutputFoldersTest, LinksInsideAreRemovedAsLinksAndTheirTargetsStay) {
    std::string out = root / "dvd";
    std::string elsewhere = root / "elsewhere";
    fs::create_directories(out + "/VIDEO_TS");
    fs::create_directories(elsewhere + "/folder");
    Touch(elsewhere + "/folder/precious");
    Touch(elsewhere + "/file");
    fs::create_directory_symlink(elsewhere + "/folder", out + "/VIDEO_TS/linked-folder");
    fs::create_symlink(elsewhere + "/file", out + "/VIDEO_TS/linked-file");
    fs::create_symlink(root / "nowhere", out + "/VIDEO_TS/dangling");

    ASSERT_TRUE(CreateDvdFolders(out));
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS"));
    EXPECT_TRUE(fs::exists(elsewhere + "/folder/precious"));
    EXPECT_TRUE(fs::exists(elsewhere + "/file"));
}

// Here VIDEO_TS itself is a link: the call fails instead of emptying the folder it points to.
TEST_F(OutputFoldersTest, AVideoTsThatIsALinkIsRefusedAndItsTargetUntouched) {
    std::string out = root / "dvd";
    std::string elsewhere = root / "elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    Touch(elsewhere + "/precious");
    fs::create_directory_symlink(elsewhere, out + "/VIDEO_TS");
    EXPECT_FALSE(CreateDvdFolders(out));
    EXPECT_TRUE(fs::exists(elsewhere + "/precious"));
}

// First a path level is a regular file, then VIDEO_TS is a regular file; both calls fail, and the
// second leaves that file in place.
TEST_F(OutputFoldersTest, AFileWhereAFolderBelongsFails) {
    Touch(root / "file");
    EXPECT_FALSE(CreateDvdFolders(root / "file/dvd"));
    fs::create_directories(root / "dvd");
    Touch(root / "dvd/VIDEO_TS");
    EXPECT_FALSE(CreateDvdFolders(root / "dvd"));
    EXPECT_TRUE(fs::is_regular_file(root / "dvd/VIDEO_TS"));
}

} // namespace
} // namespace morvane::authoring
