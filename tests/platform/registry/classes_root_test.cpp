#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;
using reg::Key;
using reg::Root;

namespace {

// HKEY_CLASSES_ROOT: the user's classes over the machine's.
class ClassesRoot : public ::testing::Test {
protected:
    reg::test::TempRegistry registry;

    static Key create(Root root, const std::string& path) {
        auto key = Key::open(root, path, Key::Access::ReadWrite, true);
        EXPECT_TRUE(key) << path;
        return std::move(*key);
    }
};

TEST_F(ClassesRoot, ReadsTheUsersClassesFirst) {
    Key machine = create(Root::LocalMachine, "SOFTWARE\\Classes\\Vobrix.DVDCreater");
    machine.setString("", "machine");
    machine.setString("OnlyMachine", "m");
    create(Root::LocalMachine, "SOFTWARE\\Classes\\Vobrix.DVDCreater\\CLSID");
    Key user = create(Root::CurrentUser, "Software\\Classes\\vobrix.dvdcreater");
    user.setString("", "user");
    create(Root::CurrentUser, "Software\\Classes\\vobrix.dvdcreater\\CurVer");

    auto merged = Key::open(Root::ClassesRoot, "VOBRIX.DVDCREATER");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->readString(""), "user");
    EXPECT_EQ(merged->readString("onlymachine"), "m");
    EXPECT_EQ(merged->valueNames(), (std::vector<std::string>{"", "OnlyMachine"}));
    EXPECT_EQ(merged->subkeyNames(), (std::vector<std::string>{"CLSID", "CurVer"}));
    EXPECT_EQ(merged->path(), "vobrix.dvdcreater"); // the user's spelling, read first

    // A key only one hive holds is found too.
    EXPECT_TRUE(Key::open(Root::ClassesRoot, "Vobrix.DVDCreater\\CLSID"));
    EXPECT_TRUE(Key::open(Root::ClassesRoot, "Vobrix.DVDCreater\\CurVer"));
    EXPECT_FALSE(Key::open(Root::ClassesRoot, "Vobrix.DVDCreater\\Nothing"));
}

TEST_F(ClassesRoot, WritesGoToTheMachineWhenItIsWritable) {
    Key cls = create(Root::ClassesRoot, "CLSID\\{B}\\InprocServer32");
    cls.setString("", "/usr/lib/libvobrix.so");
    cls.setString("ThreadingModel", "Apartment");

    auto machine = Key::open(Root::LocalMachine, "Software\\Classes\\CLSID\\{B}\\InprocServer32");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->readString(""), "/usr/lib/libvobrix.so");
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\Classes\\CLSID\\{B}"));
}

TEST_F(ClassesRoot, DeletingRemovesTheKeyFromBothHives) {
    create(Root::LocalMachine, "Software\\Classes\\CLSID\\{C}\\InprocServer32").setString("", "m");
    create(Root::CurrentUser, "Software\\Classes\\CLSID\\{C}").setString("", "u");
    create(Root::LocalMachine, "Software\\Classes\\CLSID\\{D}").setString("", "other");

    EXPECT_TRUE(reg::deleteKeyTree(Root::ClassesRoot, "clsid\\{c}"));
    EXPECT_FALSE(Key::open(Root::ClassesRoot, "CLSID\\{C}"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\Classes\\CLSID\\{C}"));
    EXPECT_FALSE(Key::open(Root::LocalMachine, "Software\\Classes\\CLSID\\{C}"));
    EXPECT_TRUE(Key::open(Root::ClassesRoot, "CLSID\\{D}"));

    auto clsid = Key::open(Root::ClassesRoot, "CLSID", Key::Access::ReadWrite);
    ASSERT_TRUE(clsid);
    EXPECT_FALSE(clsid->deleteTree("{C}"));
}

TEST_F(ClassesRoot, AValueOnlyTheUserHasIsDeletedFromTheUserHive) {
    create(Root::LocalMachine, "Software\\Classes\\.vob").setString("", "m");
    create(Root::CurrentUser, "Software\\Classes\\.vob").setString("Content Type", "video/dvd");
    auto merged = Key::open(Root::ClassesRoot, ".vob", Key::Access::ReadWrite);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->deleteValue("content type"));
    EXPECT_FALSE(merged->hasValue("Content Type"));
    EXPECT_EQ(merged->readString(""), "m");
}

} // namespace
