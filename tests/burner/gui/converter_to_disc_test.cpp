// From the converter to the disc with the real programs: the converter's
// core creates a DVD-Video folder and, with the launch choice "begin a
// recording process", starts the burner program as
//   torvesk "FOLDER" "fromapp" "autostart"
// on the offscreen platform, with a pseudo-drive as its recorder (the
// "PseudoDrives" and "LastRecorder" settings of a registry of the test's
// own). The burner writes the disc at once; the pseudo-drive's file then
// reads back with lsdvd (the same titles as the folder) and plays its first
// title in libdvdnav.
#include <csignal>
#include <filesystem>
#include <thread>

#include "converter/burner_launch.h"
#include "converter/load_presets.h"
#include "shell/regedit.h"
#include "tests/converter/dvd_player.h"
#include "tests/converter/run_fixture.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::converter::test {
namespace {

namespace fs = std::filesystem;

// The disc file once it holds the whole image: lsdvd lists TITLES in it and
// its size no longer changes.
bool WaitForDisc(const std::string& disc, const std::vector<std::string>& titles,
                 morvane::process::Child& burner) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    std::uintmax_t lastSize = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!burner.Running())
            return false;
        std::error_code ec;
        const auto size = fs::file_size(disc, ec);
        if (!ec && size > 0 && size == lastSize && morvane::testing::LsdvdTitles(disc) == titles)
            return true;
        lastSize = ec ? 0 : size;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

TEST_F(RunTest, TheBurnerStartedByTheConverterWritesTheDisc) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string disc = work_ / "pseudo drive/disc.iso";
    fs::create_directories(work_ / "pseudo drive");
    shell::TRegedit burnerSettings("SOFTWARE\\Morvane\\Torvesk",
                                   shell::TRegedit::Root::CurrentUser);
    burnerSettings.WriteString("PseudoDrives", disc);
    burnerSettings.WriteString("LastRecorder", disc);
    burnerSettings.WriteBool("EjectAfterBurning", false);
    // The installation names the burner program, as the setup does.
    shell::TRegedit(kAppPathsKey, shell::TRegedit::Root::LocalMachine)
        .WriteString(kBurnerValue, TORVESK);
    options.findBurner = [] { return FindBurnerProgram(fs::path(TORVESK).parent_path()); };

    AddClips(2);
    const std::string folder = work_ / "My DVD";
    ASSERT_EQ(RunInto(folder, kLaunchAutoStart), RunOutcome::BurnerStarted);
    EXPECT_EQ(run->BurnerProgram(), TORVESK);
    std::optional<morvane::process::Child> burner = run->TakeBurner();
    ASSERT_TRUE(burner);

    const auto titles = morvane::testing::LsdvdTitles(folder);
    ASSERT_EQ(titles.size(), 2u);
    const bool written = WaitForDisc(disc, titles, *burner);
    // The burner now shows its completion message; the user closes it.
    burner->Kill(SIGTERM);
    burner->Wait();
    ASSERT_TRUE(written) << "the pseudo-drive never held the disc";

    EXPECT_EQ(morvane::testing::LsdvdTitles(disc), titles);
    PlayReport play = PlayDvdFolder(disc);
    EXPECT_TRUE(play.opened) << play.error;
    EXPECT_EQ(play.titles, 2);
    EXPECT_GT(play.titleBlocks, 0) << play.error;
}

} // namespace
} // namespace morvane::converter::test
