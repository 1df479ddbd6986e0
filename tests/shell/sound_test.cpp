/*
 * Tests PlaySoundFile and SoundOutputAvailable with a short WAV that ffmpeg makes in a per-test
 * temporary folder. FakePlayer puts a shell script named aplay first on PATH and sets
 * PULSE_SERVER. This lets the tests check the player's arguments, a timeout and a failing exit
 * status without real sound output. ScopedEnv puts both variables back when the fixture is
 * destroyed.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "shell/sound.h"
#include "tests/shell/shell_test_support.h"

namespace fs = std::filesystem;
using namespace morvane::shell;

namespace {

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        wav_ = temp_.Path() + "/chime.wav";
        morvane::process::SpawnOptions ffmpeg;
        // Writes a 0.2 second 880 Hz sine tone; -y overwrites an existing file without asking.
        ffmpeg.argv = {
            "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=880:duration=0.2",
            "-y",     wav_};
        auto made = morvane::process::RunAndCapture(ffmpeg);
        ASSERT_TRUE(made && made->status.Success()) << (made ? made->output : "ffmpeg missing");
    }

    // A player that stands in for aplay: records its arguments, then runs
    // BODY.
    void FakePlayer(const std::string& body) {
        std::string bin = temp_.Path() + "/bin";
        fs::create_directories(bin);
        std::ofstream script(bin + "/aplay");
        // The script writes each argument on its own line to args, so the test can check exactly
        // how the arguments were split.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << temp_.Path() << "/args\"\n"
               << body << "\n";
        script.close();
        fs::permissions(bin + "/aplay", fs::perms::owner_all);
        env_.Set("PATH", bin + ":/usr/bin:/bin");
        env_.Set("PULSE_SERVER", "unix:/nonexistent"); // a sound server is said to exist
    }

    test::TempDir temp_;
    test::ScopedEnv env_;
    std::string wav_;
};

TEST_F(Sound, AMissingFileOrDeviceEndsAtOnce) {
    EXPECT_FALSE(PlaySoundFile(temp_.Path() + "/missing.wav"));
    EXPECT_FALSE(PlaySoundFile(temp_.Path())); // a folder
    bool played = PlaySoundFile(wav_);
    // Success depends on the machine's sound output, so only the failure case is checked.
    if (!SoundOutputAvailable()) {
        EXPECT_FALSE(played);
    }
    PlayCompletionSound(); // no chime is installed in the build tree
}

TEST_F(Sound, ThePlayerGetsTheFileAsOneArgument) {
    FakePlayer("exit 0");
    EXPECT_TRUE(SoundOutputAvailable());
    EXPECT_TRUE(PlaySoundFile(wav_));
    std::ifstream in(temp_.Path() + "/args");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Expects -q, then -- so that a file name starting with a dash is not read as an option, then
    // the path.
    EXPECT_EQ(all, "-q\n--\n" + wav_ + "\n");
}

TEST_F(Sound, APlayerThatHangsIsStopped) {
    FakePlayer("exec sleep 60");
    // The 200 ms limit must end the 60 second sleep, and a stopped play counts as a failure.
    EXPECT_FALSE(PlaySoundFile(wav_, std::chrono::milliseconds(200)));
}

TEST_F(Sound, AFailingPlayerIsNotASuccess) {
    FakePlayer("exit 1");
    EXPECT_FALSE(PlaySoundFile(wav_));
}

} // namespace
