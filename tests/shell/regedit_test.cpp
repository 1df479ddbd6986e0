/*
 * Tests TRegedit against a temporary registry that the fixture builds. The cases cover which calls
 * create a missing key and round trips with names in any letter case. They also cover values
 * stored with an unexpected type, machine keys seen by an ordinary user, and a corrupt user hive
 * file. Several tests inspect the raw stored values through reg::Key beside TRegedit. One test
 * rewrites the user hive through SQLite directly, so it depends on that hive being an SQLite
 * database with a vals table.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "shell/regedit.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;
using morvane::shell::ERegistryException;
using morvane::shell::TRegedit;

namespace {

// The key path used by most tests; the creation test asserts that it is absent before each of its
// cases.
const char* const kAmbrel = "SOFTWARE\\Morvane\\Ambrel";

class Regedit : public ::testing::Test {
protected:
    // Built anew for each test, since gtest creates a fresh fixture object per test; the tests
    // take the hive paths and folder from it.
    reg::test::TempRegistry registry;

    // True when the key can be opened as it stands; Open gives an empty optional for a missing
    // key.
    static bool KeyExists(reg::Root root, const std::string& path) {
        return reg::Key::Open(root, path).has_value();
    }
};

TEST_F(Regedit, OnlyReadStringAndWritesCreateAMissingKey) {
    struct Case {
        const char* what;
        std::function<void(const TRegedit&)> call;
        bool creates;
    };
    // Reading an integer or bool with the key missing leaves it missing. ReadString and all three
    // writes create it; for example, ReadString on LastOutputFolder returns the empty default, yet
    // the key exists afterwards.
    const Case cases[] = {
        {"ReadInteger", [](const TRegedit& r) { EXPECT_EQ(r.ReadInteger("Preset", 1), 1); }, false},
        {"ReadBool", [](const TRegedit& r) { EXPECT_TRUE(r.ReadBool("FirstRun", true)); }, false},
        {"ReadString",
         [](const TRegedit& r) { EXPECT_EQ(r.ReadString("LastOutputFolder", ""), ""); }, true},
        {"WriteInteger", [](const TRegedit& r) { r.WriteInteger("Preset", 2); }, true},
        {"WriteBool", [](const TRegedit& r) { r.WriteBool("FirstRun", false); }, true},
        {"WriteString", [](const TRegedit& r) { r.WriteString("LastOutputFolder", "/x"); }, true},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(KeyExists(reg::Root::CurrentUser, kAmbrel)) << c.what;
        // A new TRegedit is made per case, after the absence check, so the check after the call
        // sees only this call's effect.
        TRegedit settings(kAmbrel, TRegedit::Root::CurrentUser);
        c.call(settings);
        EXPECT_EQ(KeyExists(reg::Root::CurrentUser, kAmbrel), c.creates) << c.what;
        // Deleting the whole SOFTWARE tree restores the absence that the next case's first
        // assertion demands.
        reg::DeleteKeyTree(reg::Root::CurrentUser, "SOFTWARE");
    }
}

TEST_F(Regedit, ReadsBackWhatItWrites) {
    // No root argument is given; the later reg::Key::Open on CurrentUser finds the values, which
    // shows that CurrentUser is the default root.
    TRegedit settings(kAmbrel);
    settings.WriteInteger("LaunchBurner", -5);
    settings.WriteBool("FirstRun", true);
    settings.WriteString("LastOutputFolder", "/home/u/DVD ünïcode/");
    // Names are matched without regard to case: launchburner and FIRSTRUN find values written as
    // LaunchBurner and FirstRun.
    EXPECT_EQ(settings.ReadInteger("launchburner", 0), -5);
    EXPECT_TRUE(settings.ReadBool("FIRSTRUN", false));
    EXPECT_EQ(settings.ReadString("LastOutputFolder", ""), "/home/u/DVD ünïcode/");
    // Booleans are stored as the integers 0 and 1; any non-zero reads as true.
    auto key = reg::Key::Open(reg::Root::CurrentUser, kAmbrel, reg::Key::Access::ReadWrite);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadDWord("FirstRun"), 1u);
    // The key opened above sees this WriteBool at once, so a TRegedit write is visible through
    // another handle without reopening.
    settings.WriteBool("FirstRun", false);
    EXPECT_EQ(key->ReadDWord("FirstRun"), 0u);
    key->SetDWord("FirstRun", 7);
    EXPECT_TRUE(settings.ReadBool("FirstRun", false));
    // Missing values give the defaults.
    EXPECT_EQ(settings.ReadInteger("Preset", 1), 1);
    EXPECT_EQ(settings.ReadString("Missing", "fallback"), "fallback");
}

// Stores NAME in the user's hive with a type number no program of ours
// writes, as another program sharing the file might.
void StoreForeignType(const std::string& hive, const std::string& name) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.c_str(), &db), SQLITE_OK);
    // Changes only the type column of the row with this name. The next check expects exactly one
    // changed row, so NAME must already be stored once.
    const std::string sql = "UPDATE vals SET type=11 WHERE name='" + name + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
}

TEST_F(Regedit, AValueOfTheWrongTypeReadsAsTheDefaultUntilWrittenAgain) {
    using reg::ValueType;
    // Reads return strings so that integer, boolean and text cases share one table. For example,
    // Preset stored as a string makes ReadInteger return the default 1. WriteInteger 3 then
    // replaces it, so it reads 3 and is stored as a DWord.
    struct Case {
        const char* name;
        std::function<void(reg::Key&)> store;             // the value with the wrong type
        std::function<std::string(const TRegedit&)> read; // read with the default
        std::string defaultRead;
        std::function<void(const TRegedit&)> write; // the program's next write
        std::string readAfterWrite;
        ValueType typeAfterWrite;
    };
    // Adapters turning each typed read into a string; a boolean comes back as 1 or 0.
    auto integer = [](const char* name, int32_t fallback) {
        return [=](const TRegedit& r) { return std::to_string(r.ReadInteger(name, fallback)); };
    };
    auto boolean = [](const char* name, bool fallback) {
        return
            [=](const TRegedit& r) { return std::string(r.ReadBool(name, fallback) ? "1" : "0"); };
    };
    auto text = [](const char* name, const char* fallback) {
        return [=](const TRegedit& r) { return r.ReadString(name, fallback); };
    };
    const Case cases[] = {
        {"Preset", [](reg::Key& k) { k.SetString("Preset", "2"); }, integer("Preset", 1), "1",
         [](const TRegedit& r) { r.WriteInteger("Preset", 3); }, "3", ValueType::DWord},
        {"FirstRun", [](reg::Key& k) { k.SetString("FirstRun", "false"); },
         boolean("FirstRun", true), "1", [](const TRegedit& r) { r.WriteBool("FirstRun", false); },
         "0", ValueType::DWord},
        {"LastOutputFolder", [](reg::Key& k) { k.SetDWord("LastOutputFolder", 1); },
         text("LastOutputFolder", ""), "",
         [](const TRegedit& r) { r.WriteString("LastOutputFolder", "/home/u/DVD"); }, "/home/u/DVD",
         ValueType::String},
        {"LaunchBurner", [](reg::Key& k) { k.SetMultiString("LaunchBurner", {"1"}); },
         integer("LaunchBurner", 0), "0",
         [](const TRegedit& r) { r.WriteInteger("LaunchBurner", 2); }, "2", ValueType::DWord},
        {"LanguageIndex",
         [](reg::Key& k) {
             k.SetBinary("LanguageIndex", {5, 0, 0, 0});
         },
         integer("LanguageIndex", 1), "1",
         [](const TRegedit& r) { r.WriteInteger("LanguageIndex", 4); }, "4", ValueType::DWord},
        {"Skin",
         [](reg::Key& k) {
             k.SetBinary("Skin", {'b', 'l', 'u', 'e'});
         },
         text("Skin", "default"), "default",
         [](const TRegedit& r) { r.WriteString("Skin", "red"); }, "red", ValueType::String},
        {"Next",
         [this](reg::Key& k) {
             // Stored as a DWord first so that the row exists for StoreForeignType to retype; the
             // retyped value must then read as the default 0.
             k.SetDWord("Next", 9);
             StoreForeignType(registry.UserHive(), "Next");
         },
         integer("Next", 0), "0", [](const TRegedit& r) { r.WriteInteger("Next", 10); }, "10",
         ValueType::DWord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Opened with the create flag inside its own scope, so this handle is gone before
            // TRegedit reads the value.
            auto key =
                reg::Key::Open(reg::Root::CurrentUser, kAmbrel, reg::Key::Access::ReadWrite, true);
            ASSERT_TRUE(key);
            c.store(*key);
        }
        const TRegedit settings(kAmbrel);
        EXPECT_EQ(c.read(settings), c.defaultRead);
        // Other values of the key still read as usual.
        settings.WriteInteger("Other", 7);
        EXPECT_EQ(settings.ReadInteger("Other", 0), 7);

        c.write(settings);
        EXPECT_EQ(c.read(settings), c.readAfterWrite);
        // Opened afresh after the write to check the stored type, showing that the write replaced
        // the value instead of keeping the wrong type.
        auto key = reg::Key::Open(reg::Root::CurrentUser, kAmbrel);
        ASSERT_TRUE(key);
        auto stored = key->GetValue(c.name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, c.typeAfterWrite);
    }
}

TEST_F(Regedit, AnOrdinaryUserReadsButNeverCreatesMachineKeys) {
    {
        // Made while the test still has write access, so an existing machine value is there to
        // read later.
        auto links = reg::Key::Open(reg::Root::LocalMachine, "SOFTWARE\\Morvane\\Links",
                                    reg::Key::Access::ReadWrite, true);
        ASSERT_TRUE(links);
        links->SetString("Converter", "https://example.org/c");
    }
    // Hives are closed first so that the checks below open them again under the read-only
    // permissions set next.
    reg::CloseHives();
    ::chmod(registry.MachineHive().c_str(), 0444);
    ::chmod(registry.Dir().c_str(), 0755);
    // The body runs as an ordinary user and returns the first broken rule as text, or empty when
    // all hold, so the single EXPECT_EQ shows which check failed.
    std::string problem = reg::test::AsOrdinaryUser([]() -> std::string {
        TRegedit links("SOFTWARE\\Morvane\\Links", TRegedit::Root::LocalMachine);
        if (links.ReadString("Converter", "") != "https://example.org/c")
            return "cannot read an existing machine value";
        TRegedit missing("SOFTWARE\\Morvane\\Ambrel", TRegedit::Root::LocalMachine);
        if (missing.ReadString("GuideLink", "home") != "home")
            return "no default for a missing machine key";
        if (reg::Key::Open(reg::Root::LocalMachine, "SOFTWARE\\Morvane\\Ambrel"))
            return "ReadString created a machine key";
        // The write must throw ERegistryException; if WriteString returns normally, that is
        // reported as a problem.
        try {
            missing.WriteString("GuideLink", "x");
            return "a machine value was written";
        } catch (const ERegistryException&) {
        }
        return "";
    });
    EXPECT_EQ(problem, "");
}

TEST_F(Regedit, ADamagedSettingsFileGivesTheDefaultsAndIsReplacedOnTheNextWrite) {
    // The 8192 bytes of x are no valid settings file; the size is checked again later to find the
    // kept copy.
    std::ofstream(registry.UserHive(), std::ios::binary) << std::string(8192, 'x');
    const TRegedit settings(kAmbrel);
    EXPECT_EQ(settings.ReadInteger("Preset", 1), 1);
    EXPECT_TRUE(settings.ReadBool("FirstRun", true));
    EXPECT_EQ(settings.ReadString("LastOutputFolder", "/home/u"), "/home/u");
    // This write replaces the damaged file, after which the new value reads back as 4.
    settings.WriteInteger("Preset", 4);
    EXPECT_EQ(settings.ReadInteger("Preset", 1), 4);

    // Exactly one notice is expected, and it must contain the user hive path.
    const auto notices = reg::TakeHiveNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(registry.UserHive()), std::string::npos) << notices[0];
    // The damaged file must be kept in the registry folder under a name starting with
    // user.db.damaged-, still holding its original 8192 bytes.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(registry.Dir()))
        kept = kept || (entry.path().filename().string().rfind("user.db.damaged-", 0) == 0 &&
                        std::filesystem::file_size(entry.path()) == 8192);
    EXPECT_TRUE(kept);
}

} // namespace
