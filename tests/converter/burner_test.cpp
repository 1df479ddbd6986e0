#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

// The installation's setting names the burner; without it, the burner next
// to the converter is used.
TEST(BurnerLaunchTest, FindsTheBurnerProgram) {
    test::TempFolder folder;
    setenv("MORVANE_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    std::filesystem::create_directories(folder / "registry");
    const std::string programs = folder / "bin";
    std::filesystem::create_directories(programs);

    EXPECT_EQ(FindBurnerProgram(programs), "");
    const std::string plain = folder.Write("bin/torvesk", "");
    EXPECT_EQ(FindBurnerProgram(programs), plain);
    const std::string cli = folder.Write("bin/torvesk-cli", "");
    EXPECT_EQ(FindBurnerProgram(programs), cli);

    morvane::shell::TRegedit appPaths(kAppPathsKey, morvane::shell::TRegedit::Root::LocalMachine);
    appPaths.WriteString(kBurnerValue, "/opt/torvesk/torvesk");
    EXPECT_EQ(FindBurnerProgram(programs), "/opt/torvesk/torvesk");
}

} // namespace
} // namespace morvane::converter
