#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "converter/output_folder.h"
#include "converter/texts.h"
#include "tests/converter/print_text_id.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using morvane::test::TempFolder;
namespace {

namespace fs = std::filesystem;

TEST(OutputFolderTest, ChecksInOrder) {
    test::TempFolder folder;
    const auto never = [](const std::string&) { return false; };
    const auto always = [](const std::string&) { return true; };

    EXPECT_EQ(CheckOutputFolder("", never), texts::kNoOutputFolder);

    // On an optical drive nothing is created.
    const std::string optical = folder / "disc/DVD";
    EXPECT_EQ(CheckOutputFolder(optical, always), texts::kOutputOnOpticalDrive);
    EXPECT_FALSE(fs::exists(folder / "disc"));

    // A folder below a file cannot be created.
    folder.Write("file", "x");
    EXPECT_EQ(CheckOutputFolder(folder / "file/DVD", never), texts::kOutputFolderNotCreated);

    // Missing parents are created.
    const std::string deep = folder / "a/b c/d";
    EXPECT_EQ(CheckOutputFolder(deep, never), std::nullopt);
    EXPECT_TRUE(fs::is_directory(deep));
}

// A sysfs stand-in: the block device of the temporary folder's file system
// is described as a CD/DVD device (type 5) or as a disk (type 0).
TEST(OutputFolderTest, OpticalDeviceIsFoundThroughItsBlockDevice) {
    test::TempFolder folder;
    struct stat info {};
    ASSERT_EQ(stat(folder.Path().c_str(), &info), 0);
    if (major(info.st_dev) == 0)
        GTEST_SKIP() << "the temporary folder is on a virtual file system";
    const std::string device = "sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                               std::to_string(minor(info.st_dev));
    folder.Write(device + "/device/type", "5\n");
    const std::string sys = folder / "sys";
    EXPECT_TRUE(IsOnOpticalDrive(folder / "not/yet/there", sys));
    folder.Write(device + "/device/type", "0\n");
    EXPECT_FALSE(IsOnOpticalDrive(folder.Path(), sys));
    // The real system: our temporary folder is not on a disc.
    EXPECT_FALSE(IsOnOpticalDrive(folder.Path()));
}

} // namespace
} // namespace morvane::converter
