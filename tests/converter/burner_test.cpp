/*
 * Tests the burner launch helpers: the exact parameter text and argument list handed to the
 * burner, the order in which FindBurnerProgram picks a burner, how DisplayAvailable reads the
 * environment, and that a wrongly typed setting is ignored. The lookup tests set
 * MORVANE_REGISTRY_DIR to a folder inside a fresh TempFolder before writing any setting, so every
 * case starts from an empty registry of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "converter/burner_launch.h"
#include "shell/regedit.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using morvane::test::TempFolder;
namespace {

// Spacing is part of the contract: the autostart form has two spaces before "autostart" and ends
// with a space, and the wait form also ends with a space.
TEST(BurnerLaunchTest, ParameterTextIsExact) {
    EXPECT_EQ(BurnerParameters("/home/ann/My DVD", kLaunchAutoStart),
              "\"/home/ann/My DVD\" \"fromapp\"  \"autostart\" ");
    EXPECT_EQ(BurnerParameters("/home/ann/My DVD", kLaunchWait),
              "\"/home/ann/My DVD\" \"fromapp\" ");
}

// The folder is one element, left unquoted even with spaces and quotes inside, unlike in the
// parameter text.
TEST(BurnerLaunchTest, ArgumentsKeepTheFolderWhole) {
    EXPECT_EQ(BurnerArguments("/tmp/a \"b\" c", kLaunchAutoStart),
              (std::vector<std::string>{"/tmp/a \"b\" c", "fromapp", "autostart"}));
    EXPECT_EQ(BurnerArguments("/tmp/x", kLaunchWait),
              (std::vector<std::string>{"/tmp/x", "fromapp"}));
}

// The installation's setting wins when it names an existing file; then the
// burner application beside the converter; then the command-line burner.
// Without a display the burner's window cannot open: the command-line burner
// beside the one found is started instead.
struct FindCase {
    const char* name;
    std::string appPath;             // "" unset; "@x" the file x in the program folder's parent
    std::vector<std::string> beside; // same notation, else in the program folder
    std::string found;               // same notation; "" none
    // Defaults to true, so only cases that pass false at the end exercise the no-display paths.
    bool display = true;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindBurnerTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindBurnerTest, LookupOrder) {
    test::TempFolder folder;
    setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    std::filesystem::create_directories(folder / "registry");
    std::filesystem::create_directories(folder / "bin");
    // Turns the case notation into a path: "" stays empty (no burner expected), "@gone/torvesk"
    // becomes folder/gone/torvesk, and "torvesk-cli" becomes folder/bin/torvesk-cli.
    auto place = [&](const std::string& name) {
        return name.empty()     ? std::string()
               : name[0] == '@' ? folder / name.substr(1)
                                : folder / ("bin/" + name);
    };
    // Written in every case, so "@installed/torvesk" names an existing file while "@gone/torvesk"
    // never does; the "installed path missing" case relies on this.
    folder.Write("installed/torvesk", "#!/bin/sh\n");
    for (const std::string& name : GetParam().beside)
        folder.Write(name[0] == '@' ? name.substr(1) : "bin/" + name, "#!/bin/sh\n");
    // The setting is written only when given, so "unset" means no value at all rather than an
    // empty string.
    if (!GetParam().appPath.empty())
        morvane::shell::TRegedit(kAppPathsKey, morvane::shell::TRegedit::Root::LocalMachine)
            .WriteString(kBurnerValue, place(GetParam().appPath));
    EXPECT_EQ(FindBurnerProgram(folder / "bin", GetParam().display), place(GetParam().found));
}

// For "no display: none beside the installed one", the setting names installed/torvesk and no
// installed/torvesk-cli exists, so the installed burner is still expected instead of
// bin/torvesk-cli.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBurnerTest,
    ::testing::Values(
        FindCase{"none", "", {}, ""}, FindCase{"cli only", "", {"torvesk-cli"}, "torvesk-cli"},
        FindCase{"application first", "", {"torvesk-cli", "torvesk"}, "torvesk"},
        FindCase{"installed", "@installed/torvesk", {"torvesk-cli"}, "@installed/torvesk"},
        FindCase{"installed path missing", "@gone/torvesk", {"torvesk-cli"}, "torvesk-cli"},
        FindCase{"no display: cli beside", "", {"torvesk-cli", "torvesk"}, "torvesk-cli", false},
        FindCase{"no display: cli beside the installed one",
                 "@installed/torvesk",
                 {"torvesk-cli", "@installed/torvesk-cli"},
                 "@installed/torvesk-cli",
                 false},
        FindCase{"no display: none beside the installed one",
                 "@installed/torvesk",
                 {"torvesk-cli"},
                 "@installed/torvesk",
                 false},
        FindCase{"no display: installed cli",
                 "@installed/torvesk-cli",
                 {"@installed/torvesk-cli", "torvesk"},
                 "@installed/torvesk-cli",
                 false},
        FindCase{"no display, no cli: the window still", "", {"torvesk"}, "torvesk", false}));

// A display is DISPLAY or WAYLAND_DISPLAY, or a window system the user chose.
TEST(BurnerLaunchTest, DisplayIsSeenInTheEnvironment) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool available;
    };
    // nullptr unsets the variable and "" sets it empty; both count as no display.
    const Case cases[] = {{nullptr, nullptr, nullptr, false},
                          {"", "", "", false},
                          {":0", nullptr, nullptr, true},
                          {nullptr, "wayland-0", nullptr, true},
                          {nullptr, nullptr, "offscreen", true}};
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // The three variables are saved first and restored after the loop; EXPECT_EQ does not stop the
    // test, so the restore runs even when a case fails.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const auto& c : cases) {
        put("DISPLAY", c.display);
        put("WAYLAND_DISPLAY", c.wayland);
        put("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(DisplayAvailable(), c.available)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
    for (const auto& [name, value] : saved)
        put(name, value ? value->c_str() : nullptr);
}

// A value of another type is as good as none.
TEST(BurnerLaunchTest, WrongTypedSettingIsIgnored) {
    test::TempFolder folder;
    setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    std::filesystem::create_directories(folder / "registry");
    const std::string cli = folder.Write("bin/torvesk-cli", "");
    // The burner value is stored as an integer. Only bin/torvesk-cli exists, which the lookup
    // returns with or without a display, so the default display argument does not change the
    // expected result.
    morvane::shell::TRegedit(kAppPathsKey, morvane::shell::TRegedit::Root::LocalMachine)
        .WriteInteger(kBurnerValue, 5);
    EXPECT_EQ(FindBurnerProgram(folder / "bin"), cli);
}

} // namespace
} // namespace morvane::converter
