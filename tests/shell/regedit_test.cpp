#include <functional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "shell/regedit.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;
using morvane::shell::ERegistryException;
using morvane::shell::TRegedit;

namespace {

const char* const kAmbrel = "SOFTWARE\\Morvane\\Ambrel";

class Regedit : public ::testing::Test {
protected:
    reg::test::TempRegistry registry;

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
        TRegedit settings(kAmbrel, TRegedit::Root::CurrentUser);
        c.call(settings);
        EXPECT_EQ(KeyExists(reg::Root::CurrentUser, kAmbrel), c.creates) << c.what;
        reg::DeleteKeyTree(reg::Root::CurrentUser, "SOFTWARE");
    }
}

TEST_F(Regedit, ReadsBackWhatItWrites) {
    TRegedit settings(kAmbrel);
    settings.WriteInteger("LaunchBurner", -5);
    settings.WriteBool("FirstRun", true);
    settings.WriteString("LastOutputFolder", "/home/u/DVD ünïcode/");
    EXPECT_EQ(settings.ReadInteger("launchburner", 0), -5);
    EXPECT_TRUE(settings.ReadBool("FIRSTRUN", false));
    EXPECT_EQ(settings.ReadString("LastOutputFolder", ""), "/home/u/DVD ünïcode/");
    // Booleans are stored as the integers 0 and 1; any non-zero reads as true.
    auto key = reg::Key::Open(reg::Root::CurrentUser, kAmbrel, reg::Key::Access::ReadWrite);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadDWord("FirstRun"), 1u);
    settings.WriteBool("FirstRun", false);
    EXPECT_EQ(key->ReadDWord("FirstRun"), 0u);
    key->SetDWord("FirstRun", 7);
    EXPECT_TRUE(settings.ReadBool("FirstRun", false));
    // Missing values give the defaults.
    EXPECT_EQ(settings.ReadInteger("Preset", 1), 1);
    EXPECT_EQ(settings.ReadString("Missing", "fallback"), "fallback");
}

TEST_F(Regedit, AValueOfTheWrongTypeRaisesAnError) {
    auto key = reg::Key::Open(reg::Root::CurrentUser, kAmbrel, reg::Key::Access::ReadWrite, true);
    ASSERT_TRUE(key);
    key->SetString("Preset", "1");
    key->SetDWord("LastOutputFolder", 1);
    key->SetMultiString("Multi", {"a"});
    key->SetBinary("Blob", {1, 0, 0, 0});
    TRegedit settings(kAmbrel);
    struct Case {
        const char* value;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"Preset", [&] { (void)settings.ReadInteger("Preset", 1); }},
        {"Preset", [&] { (void)settings.ReadBool("Preset", true); }},
        {"LastOutputFolder", [&] { (void)settings.ReadString("LastOutputFolder", ""); }},
        {"Multi", [&] { (void)settings.ReadString("Multi", ""); }},
        {"Blob", [&] { (void)settings.ReadInteger("Blob", 0); }},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.value << " was read as another type";
        } catch (const ERegistryException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.value + "\""),
                      std::string::npos)
                << e.what();
        }
    }
    // The key is not left open: a later write goes through.
    settings.WriteInteger("Preset", 3);
    EXPECT_EQ(settings.ReadInteger("Preset", 1), 3);
}

TEST_F(Regedit, AnOrdinaryUserReadsButNeverCreatesMachineKeys) {
    {
        auto links = reg::Key::Open(reg::Root::LocalMachine, "SOFTWARE\\Morvane\\Links",
                                    reg::Key::Access::ReadWrite, true);
        ASSERT_TRUE(links);
        links->SetString("Converter", "https://example.org/c");
    }
    reg::CloseHives();
    ::chmod(registry.MachineHive().c_str(), 0444);
    ::chmod(registry.Dir().c_str(), 0755);
    std::string problem = reg::test::AsOrdinaryUser([]() -> std::string {
        TRegedit links("SOFTWARE\\Morvane\\Links", TRegedit::Root::LocalMachine);
        if (links.ReadString("Converter", "") != "https://example.org/c")
            return "cannot read an existing machine value";
        TRegedit missing("SOFTWARE\\Morvane\\Ambrel", TRegedit::Root::LocalMachine);
        if (missing.ReadString("GuideLink", "home") != "home")
            return "no default for a missing machine key";
        if (reg::Key::Open(reg::Root::LocalMachine, "SOFTWARE\\Morvane\\Ambrel"))
            return "ReadString created a machine key";
        try {
            missing.WriteString("GuideLink", "x");
            return "a machine value was written";
        } catch (const ERegistryException&) {
        }
        return "";
    });
    EXPECT_EQ(problem, "");
}

} // namespace
