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
    reg::test::TempRegistry registry;

    static Key create(Root root, const std::string& path) {
        auto key = Key::open(root, path, Key::Access::ReadWrite, true);
        EXPECT_TRUE(key) << path;
        return std::move(*key);
    }
};

reg::ErrorCode errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const reg::Error& e) {
        return e.code();
    }
    ADD_FAILURE() << "no registry error raised";
    return reg::ErrorCode::Storage;
}

TEST_F(RegistryStore, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
    Key key = create(Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel");
    key.setDWord("LanguageIndex", 3);

    auto again = Key::open(Root::CurrentUser, "software\\MORVANE\\ambrel", Key::Access::ReadWrite);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), "SOFTWARE\\Morvane\\Ambrel");
    EXPECT_EQ(again->readDWord("languageindex"), 3u);

    // Writing under another case changes the value, not its name.
    again->setDWord("LANGUAGEINDEX", 4);
    EXPECT_EQ(key.valueNames(), std::vector<std::string>{"LanguageIndex"});
    EXPECT_EQ(key.readDWord("LanguageIndex"), 4u);

    // Creating an existing key under another case finds it.
    Key sub = create(Root::CurrentUser, "Software\\morvane\\Ambrel\\Ünïcode");
    EXPECT_EQ(sub.path(), "SOFTWARE\\Morvane\\Ambrel\\Ünïcode");
    EXPECT_TRUE(Key::open(Root::CurrentUser, "SOFTWARE/MORVANE/AMBREL/ÜNÏCODE"));
    EXPECT_EQ(key.subkeyNames(), std::vector<std::string>{"Ünïcode"});
}

TEST_F(RegistryStore, EveryTypeReadsBackAsWritten) {
    Key key = create(Root::CurrentUser, "Types");
    std::vector<reg::Value> values;
    auto add = [&](reg::Value v) { values.push_back(std::move(v)); };
    add({ValueType::DWord, 0, {}, {}, {}});
    add({ValueType::DWord, 0xFFFFFFFFu, {}, {}, {}});
    add({ValueType::String, 0, "", {}, {}});
    add({ValueType::String, 0, "C:\\ and /home/ünïcode\nsecond line", {}, {}});
    add({ValueType::String, 0, "with\0zero"s, {}, {}});
    add({ValueType::MultiString, 0, {}, {}, {}});
    add({ValueType::MultiString, 0, {}, {""}, {}});
    add({ValueType::MultiString, 0, {}, {"Keys", "", "Links"}, {}});
    add({ValueType::Binary, 0, {}, {}, {}});
    add({ValueType::Binary, 0, {}, {}, {0, 1, 0x7F, 0x80, 0xFF}});

    for (size_t i = 0; i < values.size(); ++i)
        key.setValue("v" + std::to_string(i), values[i]);
    auto reopened = Key::open(Root::CurrentUser, "types");
    ASSERT_TRUE(reopened);
    for (size_t i = 0; i < values.size(); ++i) {
        auto got = reopened->value("V" + std::to_string(i));
        ASSERT_TRUE(got) << i;
        EXPECT_EQ(got->type, values[i].type) << i;
        EXPECT_EQ(got->dword, values[i].dword) << i;
        EXPECT_EQ(got->string, values[i].string) << i;
        EXPECT_EQ(got->strings, values[i].strings) << i;
        EXPECT_EQ(got->binary, values[i].binary) << i;
    }
    // The default value has the empty name.
    key.setString("", "default");
    EXPECT_EQ(reopened->readString(""), "default");
}

TEST_F(RegistryStore, ReadingAnotherTypeIsAnError) {
    Key key = create(Root::CurrentUser, "Typed");
    key.setDWord("dword", 1);
    key.setString("string", "1");
    key.setMultiString("multi", {"1"});
    key.setBinary("binary", {1});
    struct Case {
        const char* name;
        ValueType stored;
    };
    const Case cases[] = {{"dword", ValueType::DWord},
                          {"string", ValueType::String},
                          {"multi", ValueType::MultiString},
                          {"binary", ValueType::Binary}};
    for (const auto& c : cases) {
        auto expect = [&](ValueType asType, const std::function<void()>& read) {
            if (asType == c.stored)
                EXPECT_NO_THROW(read()) << c.name;
            else
                EXPECT_EQ(errorOf(read), reg::ErrorCode::WrongType) << c.name;
        };
        expect(ValueType::DWord, [&] { (void)key.readDWord(c.name); });
        expect(ValueType::String, [&] { (void)key.readString(c.name); });
        expect(ValueType::MultiString, [&] { (void)key.readMultiString(c.name); });
        expect(ValueType::Binary, [&] { (void)key.readBinary(c.name); });
    }
    EXPECT_EQ(errorOf([&] { (void)key.readDWord("missing"); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(key.value("missing"));
    try {
        (void)key.readDWord("string");
    } catch (const reg::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"string\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("HKEY_CURRENT_USER\\Typed"), std::string::npos);
    }
}

TEST_F(RegistryStore, OpeningWithoutCreateChangesNothing) {
    EXPECT_FALSE(Key::open(Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel"));
    EXPECT_FALSE(Key::open(Root::LocalMachine, "SOFTWARE\\Morvane", Key::Access::ReadWrite));
    EXPECT_FALSE(Key::open(Root::ClassesRoot, "CLSID"));
    // Not even the hive files are made by looking.
    EXPECT_FALSE(std::filesystem::exists(registry.userHive()));
    EXPECT_FALSE(std::filesystem::exists(registry.machineHive()));

    create(Root::CurrentUser, "SOFTWARE");
    EXPECT_FALSE(Key::open(Root::CurrentUser, "SOFTWARE\\Morvane"));
    EXPECT_TRUE(Key::open(Root::CurrentUser, "SOFTWARE"));
    EXPECT_TRUE(Key::open(Root::CurrentUser, ""));
}

TEST_F(RegistryStore, WritingThroughAReadKeyIsRefused) {
    create(Root::CurrentUser, "ReadOnly");
    auto key = Key::open(Root::CurrentUser, "ReadOnly");
    ASSERT_TRUE(key);
    EXPECT_EQ(errorOf([&] { key->setDWord("x", 1); }), reg::ErrorCode::AccessDenied);
    EXPECT_EQ(errorOf([&] { (void)key->deleteTree(""); }), reg::ErrorCode::AccessDenied);
}

TEST_F(RegistryStore, EnumeratesInCaseInsensitiveOrder) {
    Key key = create(Root::CurrentUser, "List");
    for (const char* name : {"gamma", "Alpha", "beta"}) {
        create(Root::CurrentUser, std::string("List\\") + name);
        key.setDWord(name, 1);
    }
    create(Root::CurrentUser, "List\\beta\\deeper");
    const std::vector<std::string> expected{"Alpha", "beta", "gamma"};
    EXPECT_EQ(key.subkeyNames(), expected);
    EXPECT_EQ(key.valueNames(), expected);
}

TEST_F(RegistryStore, DeletesValuesKeysAndTrees) {
    Key app = create(Root::CurrentUser, "Software\\App");
    app.setString("keep", "1");
    app.setString("drop", "1");
    create(Root::CurrentUser, "Software\\App\\Leaf");
    create(Root::CurrentUser, "Software\\App\\Branch\\Twig").setDWord("x", 1);
    // Siblings whose names start like the deleted key's, or sort next to it.
    for (const char* sibling : {"App2", "Apple", "App]", "App!"})
        create(Root::CurrentUser, std::string("Software\\") + sibling + "\\Child").setDWord("x", 1);

    EXPECT_TRUE(app.deleteValue("DROP"));
    EXPECT_FALSE(app.deleteValue("drop"));
    EXPECT_EQ(app.valueNames(), std::vector<std::string>{"keep"});

    EXPECT_FALSE(app.deleteSubkey("Branch")); // has a subkey
    EXPECT_TRUE(app.deleteSubkey("leaf"));
    EXPECT_FALSE(app.deleteSubkey("Leaf"));
    EXPECT_TRUE(app.deleteSubkey("Branch\\Twig"));

    create(Root::CurrentUser, "Software\\App\\Branch\\Twig").setDWord("x", 1);
    EXPECT_TRUE(reg::deleteKeyTree(Root::CurrentUser, "software\\app"));
    EXPECT_FALSE(reg::deleteKeyTree(Root::CurrentUser, "Software\\App"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "Software\\App\\Branch\\Twig"));
    auto software = Key::open(Root::CurrentUser, "Software");
    ASSERT_TRUE(software);
    EXPECT_EQ(software->subkeyNames(), (std::vector<std::string>{"App!", "App2", "Apple", "App]"}));
    for (const char* sibling : {"App2", "Apple", "App]", "App!"})
        EXPECT_TRUE(Key::open(Root::CurrentUser, std::string("Software\\") + sibling + "\\Child"))
            << sibling;

    // An empty name empties the key and keeps it.
    auto writable = Key::open(Root::CurrentUser, "Software", Key::Access::ReadWrite);
    writable->setDWord("v", 1);
    EXPECT_TRUE(writable->deleteTree(""));
    EXPECT_TRUE(writable->subkeyNames().empty());
    EXPECT_TRUE(writable->valueNames().empty());
    EXPECT_TRUE(Key::open(Root::CurrentUser, "Software"));
}

TEST_F(RegistryStore, AKeyDeletedElsewhereIsNotWrittenAgain) {
    Key key = create(Root::CurrentUser, "Gone\\Soon");
    key.setDWord("x", 1);
    ASSERT_TRUE(reg::deleteKeyTree(Root::CurrentUser, "Gone"));
    EXPECT_EQ(errorOf([&] { key.setDWord("x", 2); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(key.value("x"));
    // A new key of the same name is a different key.
    Key fresh = create(Root::CurrentUser, "Gone\\Soon");
    EXPECT_EQ(errorOf([&] { key.setDWord("x", 2); }), reg::ErrorCode::NotFound);
    EXPECT_FALSE(fresh.value("x"));
}

TEST_F(RegistryStore, BadPathsAreRefused) {
    EXPECT_EQ(errorOf([] { (void)Key::open(Root::CurrentUser, "a\\\\b"); }),
              reg::ErrorCode::BadPath);
    EXPECT_EQ(errorOf([] {
                  (void)Key::open(Root::CurrentUser, std::string(300, 'x'), Key::Access::ReadWrite,
                                  true);
              }),
              reg::ErrorCode::BadPath);
}

TEST_F(RegistryStore, HivesLiveInTheRegistryFolder) {
    create(Root::CurrentUser, "u");
    create(Root::LocalMachine, "m");
    EXPECT_TRUE(std::filesystem::exists(registry.userHive()));
    EXPECT_TRUE(std::filesystem::exists(registry.machineHive()));
    EXPECT_EQ(reg::hiveFolder(Root::CurrentUser), registry.dir());
    EXPECT_EQ(reg::hiveFolder(Root::LocalMachine), registry.dir());
    // Each hive holds only its own keys.
    EXPECT_FALSE(Key::open(Root::LocalMachine, "u"));
    EXPECT_FALSE(Key::open(Root::CurrentUser, "m"));
}

TEST_F(RegistryStore, ADamagedHiveIsAClearError) {
    {
        std::ofstream out(registry.userHive(), std::ios::binary);
        out << std::string(8192, 'x');
    }
    try {
        (void)Key::open(Root::CurrentUser, "Software");
        ADD_FAILURE() << "a damaged hive was read";
    } catch (const reg::Error& e) {
        EXPECT_EQ(e.code(), reg::ErrorCode::Storage);
        EXPECT_NE(std::string(e.what()).find(registry.userHive()), std::string::npos) << e.what();
    }
    // The damaged file is left as it was, for whoever wants to rescue it.
    EXPECT_EQ(std::filesystem::file_size(registry.userHive()), 8192u);
}

// The machine hive written by the setup (here: this process, then closed),
// read by a user who may not write it.
class ReadOnlyMachineHive : public RegistryStore {
protected:
    void SetUp() override {
        Key links = create(Root::LocalMachine, "SOFTWARE\\Morvane\\Links");
        links.setString("Converter", "https://example.org/converter");
        create(Root::LocalMachine, "SOFTWARE\\Classes\\CLSID\\{A}").setString("", "machine");
        reg::closeHives();
        ::chmod(registry.machineHive().c_str(), 0444);
    }
};

TEST_F(ReadOnlyMachineHive, IsReadButNeverChangedFromAFolderThatCannotBeWritten) {
    ::chmod(registry.dir().c_str(), 0555);
    std::string problem = reg::test::asOrdinaryUser([]() -> std::string {
        auto links = Key::open(Root::LocalMachine, "software\\morvane\\links");
        if (!links || links->readString("converter") != "https://example.org/converter")
            return "cannot read the machine hive";
        if (Key::open(Root::LocalMachine, "SOFTWARE\\Morvane\\Links", Key::Access::ReadWrite))
            return "opened the machine hive for writing";
        if (Key::open(Root::LocalMachine, "SOFTWARE\\Morvane\\New", Key::Access::Read, true))
            return "created a key in the machine hive";
        // Opening an existing key "with create" just opens it.
        if (!Key::open(Root::LocalMachine, "SOFTWARE\\Morvane\\Links", Key::Access::Read, true))
            return "cannot open an existing key with create allowed";
        if (Key::open(Root::CurrentUser, "Software", Key::Access::ReadWrite, true))
            return "created a user hive in a folder it cannot write";
        try {
            (void)reg::deleteKeyTree(Root::LocalMachine, "SOFTWARE\\Morvane");
            return "deleting a machine key did not fail";
        } catch (const reg::Error& e) {
            if (e.code() != reg::ErrorCode::AccessDenied)
                return std::string("wrong error: ") + e.what();
        }
        return "";
    });
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(std::filesystem::exists(registry.userHive()));
}

TEST_F(ReadOnlyMachineHive, ClassesWrittenByAUserGoToTheUserHive) {
    ::chmod(registry.dir().c_str(), 0777);
    std::string problem = reg::test::asOrdinaryUser([]() -> std::string {
        auto cls = Key::open(Root::ClassesRoot, "CLSID\\{A}", Key::Access::ReadWrite, true);
        if (!cls)
            return "cannot open the classes root for writing";
        if (cls->readString("") != "machine")
            return "does not see the machine's class";
        cls->setString("", "user");
        cls->setString("Extra", "x");
        auto user = Key::open(Root::CurrentUser, "Software\\Classes\\CLSID\\{A}");
        if (!user || user->readString("") != "user")
            return "the write did not reach the user's classes";
        auto machine = Key::open(Root::LocalMachine, "Software\\Classes\\CLSID\\{A}");
        if (!machine || machine->readString("") != "machine" || machine->hasValue("Extra"))
            return "the machine's classes changed";
        return "";
    });
    EXPECT_EQ(problem, "");
}

} // namespace
