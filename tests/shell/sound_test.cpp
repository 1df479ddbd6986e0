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
        wav_ = temp_.path() + "/chime.wav";
        morvane::process::SpawnOptions ffmpeg;
        ffmpeg.argv = {
            "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=880:duration=0.2",
            "-y",     wav_};
        auto made = morvane::process::runAndCapture(ffmpeg);
        ASSERT_TRUE(made && made->status.success()) << (made ? made->output : "ffmpeg missing");
    }

    // A player that stands in for aplay: records its arguments, then runs
    // BODY.
    void fakePlayer(const std::string& body) {
        std::string bin = temp_.path() + "/bin";
        fs::create_directories(bin);
        std::ofstream script(bin + "/aplay");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << temp_.path() << "/args\"\n"
               << body << "\n";
        script.close();
        fs::permissions(bin + "/aplay", fs::perms::owner_all);
        env_.set("PATH", bin + ":/usr/bin:/bin");
        env_.set("PULSE_SERVER", "unix:/nonexistent"); // a sound server is said to exist
    }

    test::TempDir temp_;
    test::ScopedEnv env_;
    std::string wav_;
};

TEST_F(Sound, AMissingFileOrDeviceEndsAtOnce) {
    EXPECT_FALSE(PlaySoundFile(temp_.path() + "/missing.wav"));
    EXPECT_FALSE(PlaySoundFile(temp_.path())); // a folder
    bool played = PlaySoundFile(wav_);
    if (!SoundOutputAvailable()) {
        EXPECT_FALSE(played);
    }
    PlayCompletionSound(); // no chime is installed in the build tree
}

TEST_F(Sound, ThePlayerGetsTheFileAsOneArgument) {
    fakePlayer("exit 0");
    EXPECT_TRUE(SoundOutputAvailable());
    EXPECT_TRUE(PlaySoundFile(wav_));
    std::ifstream in(temp_.path() + "/args");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "-q\n--\n" + wav_ + "\n");
}

TEST_F(Sound, APlayerThatHangsIsStopped) {
    fakePlayer("exec sleep 60");
    EXPECT_FALSE(PlaySoundFile(wav_, std::chrono::milliseconds(200)));
}

TEST_F(Sound, AFailingPlayerIsNotASuccess) {
    fakePlayer("exit 1");
    EXPECT_FALSE(PlaySoundFile(wav_));
}

} // namespace
