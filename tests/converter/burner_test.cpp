#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

#include "converter/burner_launch.h"
#include "shell/regedit.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using morvane::test::TempFolder;
namespace {

TEST(BurnerLaunchTest, ParameterTextIsExact) {
    EXPECT_EQ(BurnerParameters("/home/ann/My DVD", kLaunchAutoStart),
              "\"/home/ann/My DVD\" \"fromapp\"  \"autostart\" ");
    EXPECT_EQ(BurnerParameters("/home/ann/My DVD", kLaunchWait),
              "\"/home/ann/My DVD\" \"fromapp\" ");
}

TEST(BurnerLaunchTest, ArgumentsKeepTheFolderWhole) {
    EXPECT_EQ(BurnerArguments("/tmp/a \"b\" c", kLaunchAutoStart),
              (std::vector<std::string>{"/tmp/a \"b\" c", "fromapp", "autostart"}));
    EXPECT_EQ(BurnerArguments("/tmp/x", kLaunchWait),
              (std::vector<std::string>{"/tmp/x", "fromapp"}));
}

// The installation's setting wins when it names an existing file; then the
// burner application beside the converter; then the command-line burner.
struct FindCase {
    const char* name;
    std::string appPath; // "" unset; "@x" the file x in the program folder's parent
    std::vector<std::string> beside;
    std::string found; // same notation; "" none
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
    auto place = [&](const std::string& name) {
        return name.empty()     ? std::string()
               : name[0] == '@' ? folder / name.substr(1)
                                : folder / ("bin/" + name);
    };
    folder.Write("installed/torvesk", "#!/bin/sh\n");
    for (const std::string& name : GetParam().beside)
        folder.Write("bin/" + name, "#!/bin/sh\n");
    if (!GetParam().appPath.empty())
        morvane::shell::TRegedit(kAppPathsKey, morvane::shell::TRegedit::Root::LocalMachine)
            .WriteString(kBurnerValue, place(GetParam().appPath));
    EXPECT_EQ(FindBurnerProgram(folder / "bin"), place(GetParam().found));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindBurnerTest,
    ::testing::Values(
        FindCase{"none", "", {}, ""}, FindCase{"cli only", "", {"torvesk-cli"}, "torvesk-cli"},
        FindCase{"application first", "", {"torvesk-cli", "torvesk"}, "torvesk"},
        FindCase{"installed", "@installed/torvesk", {"torvesk-cli"}, "@installed/torvesk"},
        FindCase{"installed path missing", "@gone/torvesk", {"torvesk-cli"}, "torvesk-cli"}));

// A value of another type is as good as none.
TEST(BurnerLaunchTest, WrongTypedSettingIsIgnored) {
    test::TempFolder folder;
    setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    std::filesystem::create_directories(folder / "registry");
    const std::string cli = folder.Write("bin/torvesk-cli", "");
    morvane::shell::TRegedit(kAppPathsKey, morvane::shell::TRegedit::Root::LocalMachine)
        .WriteInteger(kBurnerValue, 5);
    EXPECT_EQ(FindBurnerProgram(folder / "bin"), cli);
}

} // namespace
} // namespace morvane::converter
