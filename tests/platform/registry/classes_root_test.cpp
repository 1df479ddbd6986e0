/*
 * Tests the merged classes-root view over a temporary registry. Reading a ClassesRoot key combines
 * the user's Software\Classes with the machine's SOFTWARE\Classes: user values win, and key and
 * value names match without regard to case. Writes through the merged view go to the machine hive.
 * Deleting a key tree removes it from both hives, and a value only the user hive holds is deleted
 * there.
 */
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
    // gtest builds a new fixture for each test, so every test gets its own instance.
    reg::test::TempRegistry registry;

    // Opens with ReadWrite access and the create flag set, so later tests can write values and
    // open the key again through either root.
    static Key Create(Root root, const std::string& path) {
        auto key = Key::Open(root, path, Key::Access::ReadWrite, true);
        EXPECT_TRUE(key) << path;
        return std::move(*key);
    }
};

TEST_F(ClassesRoot, ReadsTheUsersClassesFirst) {
    // The machine and user keys use different spellings of one name, so the merge must match keys
    // regardless of case.
    Key machine = Create(Root::LocalMachine, "SOFTWARE\\Classes\\Vobrix.DVDCreater");
    machine.SetString("", "machine");
    machine.SetString("OnlyMachine", "m");
    Create(Root::LocalMachine, "SOFTWARE\\Classes\\Vobrix.DVDCreater\\CLSID");
    Key user = Create(Root::CurrentUser, "Software\\Classes\\vobrix.dvdcreater");
    user.SetString("", "user");
    Create(Root::CurrentUser, "Software\\Classes\\vobrix.dvdcreater\\CurVer");

    auto merged = Key::Open(Root::ClassesRoot, "VOBRIX.DVDCREATER");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->ReadString(""), "user");
    // The lowercase name finds the value stored as "OnlyMachine", and a value only the machine
    // holds still shows through the merge.
    EXPECT_EQ(merged->ReadString("onlymachine"), "m");
    // The default value "" is listed once even though both hives set it, and names keep their
    // stored spelling.
    EXPECT_EQ(merged->ValueNames(), (std::vector<std::string>{"", "OnlyMachine"}));
    // Subkeys are combined: CLSID exists only under the machine and CurVer only under the user.
    EXPECT_EQ(merged->SubkeyNames(), (std::vector<std::string>{"CLSID", "CurVer"}));
    EXPECT_EQ(merged->Path(), "vobrix.dvdcreater"); // the user's spelling, read first

    // A key only one hive holds is found too.
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "Vobrix.DVDCreater\\CLSID"));
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "Vobrix.DVDCreater\\CurVer"));
    EXPECT_FALSE(Key::Open(Root::ClassesRoot, "Vobrix.DVDCreater\\Nothing"));
}

TEST_F(ClassesRoot, WritesGoToTheMachineWhenItIsWritable) {
    // Writing through the merged root creates the whole path in the machine hive.
    Key cls = Create(Root::ClassesRoot, "CLSID\\{B}\\InprocServer32");
    cls.SetString("", "/usr/lib/libvobrix.so");
    cls.SetString("ThreadingModel", "Apartment");

    auto machine = Key::Open(Root::LocalMachine, "Software\\Classes\\CLSID\\{B}\\InprocServer32");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->ReadString(""), "/usr/lib/libvobrix.so");
    // The user hive gets nothing from that write.
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "Software\\Classes\\CLSID\\{B}"));
}

TEST_F(ClassesRoot, DeletingRemovesTheKeyFromBothHives) {
    Create(Root::LocalMachine, "Software\\Classes\\CLSID\\{C}\\InprocServer32").SetString("", "m");
    Create(Root::CurrentUser, "Software\\Classes\\CLSID\\{C}").SetString("", "u");
    Create(Root::LocalMachine, "Software\\Classes\\CLSID\\{D}").SetString("", "other");

    // The lowercase path still matches the keys in both hives.
    EXPECT_TRUE(reg::DeleteKeyTree(Root::ClassesRoot, "clsid\\{c}"));
    EXPECT_FALSE(Key::Open(Root::ClassesRoot, "CLSID\\{C}"));
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "Software\\Classes\\CLSID\\{C}"));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software\\Classes\\CLSID\\{C}"));
    // A sibling key under CLSID is left alone.
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "CLSID\\{D}"));

    auto clsid = Key::Open(Root::ClassesRoot, "CLSID", Key::Access::ReadWrite);
    ASSERT_TRUE(clsid);
    // Deleting the same subtree again through an open parent returns false, since nothing of it
    // remains.
    EXPECT_FALSE(clsid->DeleteTree("{C}"));
}

TEST_F(ClassesRoot, AValueOnlyTheUserHasIsDeletedFromTheUserHive) {
    Create(Root::LocalMachine, "Software\\Classes\\.vob").SetString("", "m");
    Create(Root::CurrentUser, "Software\\Classes\\.vob").SetString("Content Type", "video/dvd");
    auto merged = Key::Open(Root::ClassesRoot, ".vob", Key::Access::ReadWrite);
    ASSERT_TRUE(merged);
    // The value exists only in the user hive, so it is deleted there and the machine's default
    // value stays readable.
    EXPECT_TRUE(merged->DeleteValue("content type"));
    EXPECT_FALSE(merged->HasValue("Content Type"));
    EXPECT_EQ(merged->ReadString(""), "m");
}

} // namespace
