/*
 * Runs the registry store end to end against a temporary registry folder. Each test gets a fresh
 * TempRegistry through the RegistryStore fixture, makes keys with Key::Open and create allowed,
 * then reopens them under other spellings or other handles to check what was stored. The tests
 * cover names that ignore case but keep their first spelling, round trips of every value type,
 * typed reads, access modes, ordering, deletion, stale handles, path limits and where the hive
 * files live. ReadOnlyMachineHive writes machine keys, closes the hives and makes the machine file
 * read-only, so that AsOrdinaryUser can check what an unprivileged user may do.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;
using reg::Key;
using reg::Root;
using reg::ValueType;
using namespace std::string_literals;

namespace {

class RegistryStore : public ::testing::Test {
protected:
    // A member, so every test gets its own folder, set before any key is opened and removed, with
    // the hives closed, when the fixture is destroyed.
    reg::test::TempRegistry registry;

    // Opens PATH for writing, creating it when missing, and moves the Key out of the returned
    // optional.
    static Key Create(Root root, const std::string& path) {
        auto key = Key::Open(root, path, Key::Access::ReadWrite, true);
        EXPECT_TRUE(key) << path;
        return std::move(*key);
    }
};

// Runs ACTION and returns the code of the reg::Error it throws. If nothing is thrown the test is
// marked failed, and Storage is returned only so that the caller has a value to compare. Other
// exception types pass through to gtest.
reg::ErrorCode ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const reg::Error& e) {
        return e.Code();
    }
    ADD_FAILURE() << "no registry error raised";
    return reg::ErrorCode::Storage;
}

TEST_F(RegistryStore, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
    Key key = Create(Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel");
    key.SetDWord("LanguageIndex", 3);

    // A path spelled in another case finds the same key, and Path reports the spelling used when
    // the key was made, not the one passed here.
    auto again = Key::Open(Root::CurrentUser, "software\\MORVANE\\ambrel", Key::Access::ReadWrite);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Path(), "SOFTWARE\\Morvane\\Ambrel");
    EXPECT_EQ(again->ReadDWord("languageindex"), 3u);

    // Writing under another case changes the value, not its name.
    again->SetDWord("LANGUAGEINDEX", 4);
    // Only one name is listed, so the write in other case replaced the value instead of adding a
    // second entry.
    EXPECT_EQ(key.ValueNames(), std::vector<std::string>{"LanguageIndex"});
    EXPECT_EQ(key.ReadDWord("LanguageIndex"), 4u);

    // Creating an existing key under another case finds it.
    Key sub = Create(Root::CurrentUser, "Software\\morvane\\Ambrel\\Ünïcode");
    // The part of the path that already existed keeps its stored spelling, while the new last part
    // keeps the case it was created with, so Path mixes both.
    EXPECT_EQ(sub.Path(), "SOFTWARE\\Morvane\\Ambrel\\Ünïcode");
    // Folding reaches non-ASCII letters, and forward slashes work as separators here too.
    EXPECT_TRUE(Key::Open(Root::CurrentUser, "SOFTWARE/MORVANE/AMBREL/ÜNÏCODE"));
    EXPECT_EQ(key.SubkeyNames(), std::vector<std::string>{"Ünïcode"});
}

TEST_F(RegistryStore, EveryTypeReadsBackAsWritten) {
    Key key = Create(Root::CurrentUser, "Types");
    std::vector<reg::Value> values;
    auto add = [&](reg::Value v) { values.push_back(std::move(v)); };
    // Value is built in field order type, dword, string, strings, binary, as the checks below read
    // them. The rows include both DWORD extremes, empty, multi-line and zero-holding strings, an
    // empty list, a list of one empty string, and bytes on both sides of 0x80.
    add({ValueType::DWord, 0, {}, {}, {}});
    add({ValueType::DWord, 0xFFFFFFFFu, {}, {}, {}});
    add({ValueType::String, 0, "", {}, {}});
    add({ValueType::String, 0, "C:\\ and /home/ünïcode\nsecond line", {}, {}});
    // The s suffix keeps the zero byte, so the store must keep a string by its length rather than
    // stop at the first zero.
    add({ValueType::String, 0, "with\0zero"s, {}, {}});
    add({ValueType::MultiString, 0, {}, {}, {}});
    add({ValueType::MultiString, 0, {}, {""}, {}});
    add({ValueType::MultiString, 0, {}, {"Keys", "", "Links"}, {}});
    add({ValueType::Binary, 0, {}, {}, {}});
    add({ValueType::Binary, 0, {}, {}, {0, 1, 0x7F, 0x80, 0xFF}});

    for (size_t i = 0; i < values.size(); ++i)
        key.SetValue("v" + std::to_string(i), values[i]);
    // Values are written as v0, v1, ... and read back as V0, V1, ... through a second handle
    // opened by a lowercased path, so every read also checks name folding.
    auto reopened = Key::Open(Root::CurrentUser, "types");
    ASSERT_TRUE(reopened);
    for (size_t i = 0; i < values.size(); ++i) {
        auto got = reopened->GetValue("V" + std::to_string(i));
        ASSERT_TRUE(got) << i;
        EXPECT_EQ(got->type, values[i].type) << i;
        EXPECT_EQ(got->dword, values[i].dword) << i;
        EXPECT_EQ(got->string, values[i].string) << i;
        EXPECT_EQ(got->strings, values[i].strings) << i;
        EXPECT_EQ(got->binary, values[i].binary) << i;
    }
    // The default value has the empty name.
    key.SetString("", "default");
    // The read goes through the other handle, so a write made through one Key is seen by another
    // open Key on the same key.
    EXPECT_EQ(reopened->ReadString(""), "default");
}

TEST_F(RegistryStore, ReadingAnotherTypeIsAnError) {
    Key key = Create(Root::CurrentUser, "Typed");
    key.SetDWord("dword", 1);
    key.SetString("string", "1");
    key.SetMultiString("multi", {"1"});
    key.SetBinary("binary", {1});
    struct Case {
        const char* name;
        ValueType stored;
    };
    const Case cases[] = {{"dword", ValueType::DWord},
                          {"string", ValueType::String},
                          {"multi", ValueType::MultiString},
                          {"binary", ValueType::Binary}};
    // For each stored type all four typed reads are tried: only the matching one may succeed, and
    // every other one must throw WrongType.
    for (const auto& c : cases) {
        auto expect = [&](ValueType asType, const std::function<void()>& read) {
            if (asType == c.stored)
                EXPECT_NO_THROW(read()) << c.name;
            else
                EXPECT_EQ(ErrorOf(read), reg::ErrorCode::WrongType) << c.name;
        };
        expect(ValueType::DWord, [&] { (void)key.ReadDWord(c.name); });
        expect(ValueType::String, [&] { (void)key.ReadString(c.name); });
        expect(ValueType::MultiString, [&] { (void)key.ReadMultiString(c.name); });
        expect(ValueType::Binary, [&] { (void)key.ReadBinary(c.name); });
    }
    // A missing value is NotFound for a typed read but only an empty result for GetValue.
    EXPECT_EQ(ErrorOf([&] { (void)key.ReadDWord("missing"); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(key.GetValue("missing"));
    try {
        (void)key.ReadDWord("string");
    } catch (const reg::Error& e) {
        // The message must name the value in quotes and the key by its full root name, so the text
        // alone locates the entry.
        EXPECT_NE(std::string(e.what()).find("\"string\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("HKEY_CURRENT_USER\\Typed"), std::string::npos);
    }
}

TEST_F(RegistryStore, OpeningWithoutCreateChangesNothing) {
    // Failed opens under every root, even with write access asked for, must leave no hive file
    // behind.
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel"));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "SOFTWARE\\Morvane", Key::Access::ReadWrite));
    EXPECT_FALSE(Key::Open(Root::ClassesRoot, "CLSID"));
    // Not even the hive files are made by looking.
    EXPECT_FALSE(std::filesystem::exists(registry.UserHive()));
    EXPECT_FALSE(std::filesystem::exists(registry.MachineHive()));

    Create(Root::CurrentUser, "SOFTWARE");
    // Once SOFTWARE exists only it and the root itself (the empty path) open, and the deeper key
    // still fails without create.
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "SOFTWARE\\Morvane"));
    EXPECT_TRUE(Key::Open(Root::CurrentUser, "SOFTWARE"));
    EXPECT_TRUE(Key::Open(Root::CurrentUser, ""));
}

TEST_F(RegistryStore, WritingThroughAReadKeyIsRefused) {
    Create(Root::CurrentUser, "ReadOnly");
    // Key::Open with no access argument gives a read handle, so writing or deleting a tree through
    // it fails with AccessDenied even though the key exists.
    auto key = Key::Open(Root::CurrentUser, "ReadOnly");
    ASSERT_TRUE(key);
    EXPECT_EQ(ErrorOf([&] { key->SetDWord("x", 1); }), reg::ErrorCode::AccessDenied);
    EXPECT_EQ(ErrorOf([&] { (void)key->DeleteTree(""); }), reg::ErrorCode::AccessDenied);
}

TEST_F(RegistryStore, EnumeratesInCaseInsensitiveOrder) {
    Key key = Create(Root::CurrentUser, "List");
    for (const char* name : {"gamma", "Alpha", "beta"}) {
        Create(Root::CurrentUser, std::string("List\\") + name);
        key.SetDWord(name, 1);
    }
    Create(Root::CurrentUser, "List\\beta\\deeper");
    const std::vector<std::string> expected{"Alpha", "beta", "gamma"};
    // Both lists are sorted ignoring case, so Alpha comes before beta and gamma whatever the
    // creation order. Only direct children are listed, not List\beta\deeper.
    EXPECT_EQ(key.SubkeyNames(), expected);
    EXPECT_EQ(key.ValueNames(), expected);
}

TEST_F(RegistryStore, DeletesValuesKeysAndTrees) {
    Key app = Create(Root::CurrentUser, "Software\\App");
    app.SetString("keep", "1");
    app.SetString("drop", "1");
    Create(Root::CurrentUser, "Software\\App\\Leaf");
    Create(Root::CurrentUser, "Software\\App\\Branch\\Twig").SetDWord("x", 1);
    // Siblings whose names start like the deleted key's, or sort next to it.
    for (const char* sibling : {"App2", "Apple", "App]", "App!"})
        Create(Root::CurrentUser, std::string("Software\\") + sibling + "\\Child").SetDWord("x", 1);

    // DeleteValue folds the name and returns true when it removed a value, and false when the
    // value was already gone.
    EXPECT_TRUE(app.DeleteValue("DROP"));
    EXPECT_FALSE(app.DeleteValue("drop"));
    EXPECT_EQ(app.ValueNames(), std::vector<std::string>{"keep"});

    // DeleteSubkey removes only a key without subkeys, and accepts a nested path as the
    // Branch\Twig call shows.
    EXPECT_FALSE(app.DeleteSubkey("Branch")); // has a subkey
    EXPECT_TRUE(app.DeleteSubkey("leaf"));
    EXPECT_FALSE(app.DeleteSubkey("Leaf"));
    EXPECT_TRUE(app.DeleteSubkey("Branch\\Twig"));

    Create(Root::CurrentUser, "Software\\App\\Branch\\Twig").SetDWord("x", 1);
    // DeleteKeyTree removes the key with everything below it and reports whether it existed, so
    // the second call finds nothing.
    EXPECT_TRUE(reg::DeleteKeyTree(Root::CurrentUser, "software\\app"));
    EXPECT_FALSE(reg::DeleteKeyTree(Root::CurrentUser, "Software\\App"));
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "Software\\App\\Branch\\Twig"));
    auto software = Key::Open(Root::CurrentUser, "Software");
    ASSERT_TRUE(software);
    // The order follows upper-case folding: 'L' sorts before ']', so Apple comes before App];
    // lower-case folding would put it after. All four siblings and their children must survive the
    // tree deletion.
    EXPECT_EQ(software->SubkeyNames(), (std::vector<std::string>{"App!", "App2", "Apple", "App]"}));
    for (const char* sibling : {"App2", "Apple", "App]", "App!"})
        EXPECT_TRUE(Key::Open(Root::CurrentUser, std::string("Software\\") + sibling + "\\Child"))
            << sibling;

    // An empty name empties the key and keeps it.
    auto writable = Key::Open(Root::CurrentUser, "Software", Key::Access::ReadWrite);
    // A value is added so the key holds values as well as subkeys, and both lists must come back
    // empty.
    writable->SetDWord("v", 1);
    EXPECT_TRUE(writable->DeleteTree(""));
    EXPECT_TRUE(writable->SubkeyNames().empty());
    EXPECT_TRUE(writable->ValueNames().empty());
    EXPECT_TRUE(Key::Open(Root::CurrentUser, "Software"));
}

TEST_F(RegistryStore, AKeyDeletedElsewhereIsNotWrittenAgain) {
    // A Key handle refers to the key it opened, not to its path. Once that key's tree is deleted,
    // writes through the handle fail with NotFound instead of making the key again, and reads find
    // nothing.
    Key key = Create(Root::CurrentUser, "Gone\\Soon");
    key.SetDWord("x", 1);
    ASSERT_TRUE(reg::DeleteKeyTree(Root::CurrentUser, "Gone"));
    EXPECT_EQ(ErrorOf([&] { key.SetDWord("x", 2); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(key.GetValue("x"));
    // A new key of the same name is a different key.
    Key fresh = Create(Root::CurrentUser, "Gone\\Soon");
    // Even with a new key at the same path the old handle still fails, and the new key never
    // receives the refused write.
    EXPECT_EQ(ErrorOf([&] { key.SetDWord("x", 2); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(fresh.GetValue("x"));
}

TEST_F(RegistryStore, BadPathsAreRefused) {
    // An empty segment and an over-long name are both BadPath errors rather than a missing key,
    // and the long name is refused even when creation is allowed.
    EXPECT_EQ(ErrorOf([] { (void)Key::Open(Root::CurrentUser, "a\\\\b"); }),
              reg::ErrorCode::BadPath);
    EXPECT_EQ(ErrorOf([] {
                  (void)Key::Open(Root::CurrentUser, std::string(300, 'x'), Key::Access::ReadWrite,
                                  true);
              }),
              reg::ErrorCode::BadPath);
}

TEST_F(RegistryStore, HivesLiveInTheRegistryFolder) {
    Create(Root::CurrentUser, "u");
    Create(Root::LocalMachine, "m");
    // Each hive file appears in the TempRegistry folder on the first key created under its root.
    EXPECT_TRUE(std::filesystem::exists(registry.UserHive()));
    EXPECT_TRUE(std::filesystem::exists(registry.MachineHive()));
    EXPECT_EQ(reg::HiveFolder(Root::CurrentUser), registry.Dir());
    EXPECT_EQ(reg::HiveFolder(Root::LocalMachine), registry.Dir());
    // Each hive holds only its own keys.
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "u"));
    EXPECT_FALSE(Key::Open(Root::CurrentUser, "m"));
}

// With the registry folder variable unset, the user folder comes from XDG_CONFIG_HOME when that is
// absolute, and from HOME/.config otherwise. The machine folder lies under share beside the
// program's bin folder.
TEST_F(RegistryStore, WithoutARegistryFolderHivesAreTheUsersAndTheInstallations) {
    // This test program runs from the build tree's bin/, as an installed
    // program runs from <prefix>/bin: the machine hive is beside it.
    const std::string machine = std::string(MORVANE_BINARY_DIR) + "/share/morvane/registry";
    struct Case {
        const char* configHome; // XDG_CONFIG_HOME, nullptr for unset
        std::string userFolder;
    };
    const Case cases[] = {
        {"/tmp/morvane-config", "/tmp/morvane-config/morvane"},
        {"relative/config", "/home/someone/.config/morvane"}, // not absolute: ignored
        {nullptr, "/home/someone/.config/morvane"},
    };
    ::unsetenv("MORVANE_REGISTRY_DIR");
    // The checks use EXPECT, not ASSERT, so the lines at the end that restore HOME and the
    // fixture's registry folder always run.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/someone", 1);
    for (const auto& c : cases) {
        if (c.configHome)
            ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(reg::HiveFolder(Root::CurrentUser), c.userFolder)
            << (c.configHome ? c.configHome : "unset");
        // The expected side is lexically normalised, so the result must equal the clean form of
        // the build tree path.
        EXPECT_EQ(std::filesystem::path(reg::HiveFolder(Root::LocalMachine)),
                  std::filesystem::path(machine).lexically_normal());
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("MORVANE_REGISTRY_DIR", registry.Dir().c_str(), 1);
}

// The machine hive written by the setup (here: this process, then closed),
// read by a user who may not write it.
class ReadOnlyMachineHive : public RegistryStore {
protected:
    // CloseHives comes before chmod, so the next open in the test starts from the file with its
    // new read-only mode rather than a hive this process already holds.
    void SetUp() override {
        Key links = Create(Root::LocalMachine, "SOFTWARE\\Morvane\\Links");
        links.SetString("Converter", "https://example.org/converter");
        // The empty name sets the key's default value, which the classes test reads back.
        Create(Root::LocalMachine, "SOFTWARE\\Classes\\CLSID\\{A}").SetString("", "machine");
        reg::CloseHives();
        ::chmod(registry.MachineHive().c_str(), 0444);
    }
};

TEST_F(ReadOnlyMachineHive, IsReadButNeverChangedFromAFolderThatCannotBeWritten) {
    ::chmod(registry.Dir().c_str(), 0555);
    // The folder is read-only too, so neither the machine hive can be written nor a user hive
    // made. The lambda returns a message for the first thing allowed that should not be.
    std::string problem = reg::test::AsOrdinaryUser([]() -> std::string {
        auto links = Key::Open(Root::LocalMachine, "software\\morvane\\links");
        if (!links || links->ReadString("converter") != "https://example.org/converter")
            return "cannot read the machine hive";
        // A write open of an existing key is refused by returning nothing, not by throwing.
        if (Key::Open(Root::LocalMachine, "SOFTWARE\\Morvane\\Links", Key::Access::ReadWrite))
            return "opened the machine hive for writing";
        if (Key::Open(Root::LocalMachine, "SOFTWARE\\Morvane\\New", Key::Access::Read, true))
            return "created a key in the machine hive";
        // Opening an existing key "with create" just opens it.
        if (!Key::Open(Root::LocalMachine, "SOFTWARE\\Morvane\\Links", Key::Access::Read, true))
            return "cannot open an existing key with create allowed";
        if (Key::Open(Root::CurrentUser, "Software", Key::Access::ReadWrite, true))
            return "created a user hive in a folder it cannot write";
        // Deleting differs from opening: it must throw AccessDenied rather than return false.
        try {
            (void)reg::DeleteKeyTree(Root::LocalMachine, "SOFTWARE\\Morvane");
            return "deleting a machine key did not fail";
        } catch (const reg::Error& e) {
            if (e.Code() != reg::ErrorCode::AccessDenied)
                return std::string("wrong error: ") + e.what();
        }
        return "";
    });
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(std::filesystem::exists(registry.UserHive()));
}

TEST_F(ReadOnlyMachineHive, ClassesWrittenByAUserGoToTheUserHive) {
    ::chmod(registry.Dir().c_str(), 0777);
    std::string problem = reg::test::AsOrdinaryUser([]() -> std::string {
        auto cls = Key::Open(Root::ClassesRoot, "CLSID\\{A}", Key::Access::ReadWrite, true);
        if (!cls)
            return "cannot open the classes root for writing";
        if (cls->ReadString("") != "machine")
            return "does not see the machine's class";
        cls->SetString("", "user");
        cls->SetString("Extra", "x");
        auto user = Key::Open(Root::CurrentUser, "Software\\Classes\\CLSID\\{A}");
        if (!user || user->ReadString("") != "user")
            return "the write did not reach the user's classes";
        auto machine = Key::Open(Root::LocalMachine, "Software\\Classes\\CLSID\\{A}");
        if (!machine || machine->ReadString("") != "machine" || machine->HasValue("Extra"))
            return "the machine's classes changed";
        return "";
    });
    EXPECT_EQ(problem, "");
}

} // namespace
