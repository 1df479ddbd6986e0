// Folders on CD/DVD drives, from a mount table and a device tree made for
// the test.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "burner/optical_drive.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;

// Builds a mount table and a sysfs-style device tree in a temporary folder, and passes both to the
// code under test through tables_. Which device a folder is on follows from these two tables and
// nothing else.
class OpticalDriveTest : public ::testing::Test {
protected:
    // The mountinfo lines escape a blank as \040, so the fourth line mounts "/media/My Disc". The
    // tmpfs line mounts a second file system inside the disc folder, so paths under
    // /media/cdrom0/inner are not on the disc.
    void SetUp() override {
        tables_.mountInfo = tmp_.File("mountinfo");
        tables_.sysRoot = tmp_.File("sys");
        std::ofstream(tables_.mountInfo)
            << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
               "40 22 11:0 / /media/cdrom0 ro,relatime shared:20 - iso9660 /dev/sr0 ro\n"
               "41 22 8:16 / /media/usb ro shared:21 - udf /dev/sdb ro\n"
               "42 22 8:32 / /media/My\\040Disc ro shared:22 - udf /dev/sdc ro\n"
               "43 22 0:40 / /media/cdrom0/inner rw shared:23 - tmpfs tmpfs rw\n";
        // An optical drive on a SCSI major other than 11, known by its type.
        Device("8:32", "sdc", "5");
        // sdb shares sdc's major number 8 but has type 0, so /media/usb is not taken as optical.
        // The type file decides, not the major.
        Device("8:16", "sdb", "0");
        Device("11:0", "sr0", "5");
    }

    // The link target is relative to dev/block, so two levels up is sysRoot and the link resolves
    // to devices/NAME. The create calls throw if the link exists, so each device name and number
    // is used once per fixture.
    void Device(const std::string& numbers, const std::string& name, const std::string& type) {
        fs::create_directories(tables_.sysRoot + "/devices/" + name + "/device");
        std::ofstream(tables_.sysRoot + "/devices/" + name + "/device/type") << type << "\n";
        fs::create_directories(tables_.sysRoot + "/dev/block");
        fs::create_directory_symlink("../../devices/" + name,
                                     tables_.sysRoot + "/dev/block/" + numbers);
    }

    morvane::testing::TempDir tmp_;
    MountTables tables_;
};

// The cases show that ".." and a trailing slash are resolved before matching. They also show that
// "/media/cdrom01" does not match the "/media/cdrom0" mount because matching goes by whole path
// components. A non-optical or unmounted path, and the empty path, all give "".
TEST_F(OpticalDriveTest, FoldersOnOpticalDrivesNameTheirDevice) {
    const std::pair<const char*, const char*> cases[] = {
        {"/media/cdrom0/VIDEO_TS", "/dev/sr0"},
        {"/media/cdrom0", "/dev/sr0"},
        {"/media/cdrom0/../cdrom0/VIDEO_TS/", "/dev/sr0"},
        {"/media/My Disc/VIDEO_TS", "/dev/sdc"},
        {"/media/cdrom0/inner/VIDEO_TS", ""}, // another file system mounted on the disc
        {"/media/usb/VIDEO_TS", ""},
        {"/media/cdrom01/VIDEO_TS", ""},
        {"/home/user/dvd", ""},
        {"", ""},
    };
    for (const auto& [path, device] : cases)
        EXPECT_EQ(OpticalDeviceOf(path, tables_), device) << path;
}

// A link resolves to the file it names. A path that cannot be resolved comes back unchanged rather
// than empty.
TEST(CanonicalDeviceTest, LinksAreResolved) {
    morvane::testing::TempDir tmp;
    std::ofstream(tmp.File("sr0")) << "";
    fs::create_symlink(tmp.File("sr0"), tmp.File("cdrom"));
    EXPECT_EQ(CanonicalDevice(tmp.File("cdrom")), tmp.File("sr0"));
    EXPECT_EQ(CanonicalDevice("/no/such/device"), "/no/such/device");
}

} // namespace
} // namespace morvane::burner
