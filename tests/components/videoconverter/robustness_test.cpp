// Inputs that must be refused or that break during a conversion, stopping a
// conversion, and timing over a long variable-frame-rate clip.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/videoconverter/timeline.h"
#include "components/videoconverter/transcoder.h"
#include "media_fixtures.h"

namespace morvane::videoconverter {
namespace {

using namespace std::chrono_literals;
using testing::FreshFolder;
using testing::Generated;
using testing::ReadFacts;
using testing::WaitForEnd;
namespace fs = std::filesystem;

std::string SmallClip() {
    return Generated("h264_aac.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=2", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=44100:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

std::size_t EntriesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Files that are not video are refused, whatever they hold.
struct Refused {
    const char* name;
    std::string (*make)(const std::string& dir);
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class RefusedInputs : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedInputs, AreRefusedWithoutAnOpenSource) {
    const std::string dir = FreshFolder("refused");
    const std::string path = GetParam().make(dir);
    Transcoder t;
    EXPECT_FALSE(t.Open(path));
    EXPECT_FALSE(t.Refusal().empty());
    EXPECT_EQ(t.Duration(), 0.0);
    // Nothing to convert: the start fails and says so, it never hangs.
    const auto error = t.Save(dir + "/out.mpg");
    ASSERT_FALSE(error.Ok());
    EXPECT_EQ(t.CurrentProgress().state, Transcoder::State::Failed);
    EXPECT_FALSE(fs::exists(dir + "/out.mpg"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInputs,
    ::testing::Values(Refused{"Missing", [](const std::string& d) { return d + "/missing.mp4"; }},
                      Refused{"Empty",
                              [](const std::string& d) {
                                  WriteFile(d + "/empty.avi", "");
                                  return d + "/empty.avi";
                              }},
                      Refused{"Text",
                              [](const std::string& d) {
                                  WriteFile(d + "/notes.txt", "Shopping list\nmilk\nbread\n");
                                  return d + "/notes.txt";
                              }},
                      Refused{"TextNamedLikeVideo",
                              [](const std::string& d) {
                                  WriteFile(d + "/notes.mp4", "Shopping list\nmilk\nbread\n");
                                  return d + "/notes.mp4";
                              }},
                      Refused{"RandomBytes",
                              [](const std::string& d) {
                                  std::mt19937 gen(7);
                                  std::string bytes(64 * 1024, '\0');
                                  for (char& c : bytes)
                                      c = static_cast<char>(gen());
                                  WriteFile(d + "/noise.mpg", bytes);
                                  return d + "/noise.mpg";
                              }},
                      Refused{"Folder",
                              [](const std::string& d) {
                                  fs::create_directories(d + "/folder.avi");
                                  return d + "/folder.avi";
                              }},
                      Refused{"Fifo",
                              [](const std::string& d) {
                                  ::mkfifo((d + "/pipe.mp4").c_str(), 0600);
                                  return d + "/pipe.mp4";
                              }},
                      Refused{"AudioOnly",
                              [](const std::string&) {
                                  return Generated("tone.m4a", {"-f", "lavfi", "-i",
                                                                "sine=f=440:sample_rate=44100:d=1",
                                                                "-c:a", "aac"});
                              }},
                      Refused{"StillPicture",
                              [](const std::string&) {
                                  return Generated("still.png",
                                                   {"-f", "lavfi", "-i", "testsrc2=s=64x48:d=1",
                                                    "-frames:v", "1"});
                              }},
                      Refused{"HeaderOfAVideoOnly",
                              [](const std::string& d) {
                                  std::ifstream in(SmallClip(), std::ios::binary);
                                  std::string head(600, '\0');
                                  in.read(head.data(), static_cast<std::streamsize>(head.size()));
                                  WriteFile(d + "/head.mp4", head);
                                  return d + "/head.mp4";
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenInputs, ATransportStreamCutOffInTheMiddleConvertsWhatIsThere) {
    const std::string whole = Generated(
        "whole.ts", {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=4", "-f", "lavfi", "-i",
                     "sine=f=440:sample_rate=48000:d=4", "-c:v", "mpeg2video", "-c:a", "mp2"});
    const std::string dir = FreshFolder("cut");
    const std::string cut = dir + "/cut.ts";
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Half of the file, ending inside a 188-byte packet.
        WriteFile(cut, bytes.substr(0, bytes.size() / 2 + 77));
    }
    Transcoder t;
    ASSERT_TRUE(t.Open(cut)) << t.Refusal();
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    const Transcoder::Progress p = WaitForEnd(t);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    EXPECT_GT(f.video[0].length, 1.0);
    EXPECT_LT(f.video[0].length, 3.0);
    fs::remove_all(dir);
}

TEST(BrokenInputs, ATransportStreamWhoseClockJumpsKeepsItsLength) {
    // Two recordings joined byte for byte, the second with a clock 5000 s on.
    auto part = [](const std::string& name, const std::string& offset) {
        return Generated(name, {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=3", "-f", "lavfi",
                                "-i", "sine=f=440:sample_rate=48000:d=3", "-c:v", "mpeg2video",
                                "-c:a", "mp2", "-output_ts_offset", offset});
    };
    const std::string dir = FreshFolder("jump");
    const std::string joined = dir + "/joined.ts";
    {
        std::ofstream out(joined, std::ios::binary);
        for (const std::string& p : {part("clock_a.ts", "0"), part("clock_b.ts", "5000")}) {
            std::ifstream in(p, std::ios::binary);
            out << in.rdbuf();
        }
    }
    Transcoder t;
    ASSERT_TRUE(t.Open(joined)) << t.Refusal();
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    const Transcoder::Progress p = WaitForEnd(t);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    EXPECT_NEAR(f.video[0].length, 6.0, 0.1);
    EXPECT_NEAR(f.audio[0].length, f.video[0].length, 0.04);
    fs::remove_all(dir);
}

// Files whose timestamps jump ten hours (or eighteen minutes) ahead after
// one second, with nothing in between: each picture is held for at most
// kLongestHoldSeconds and the rest moves up. The length reported before
// converting is the length written.
struct LyingTimeline {
    const char* name;
    const char* file;
    std::vector<std::string> args;
    double length; // seconds of output expected
};

void PrintTo(const LyingTimeline& c, std::ostream* os) {
    *os << c.name;
}

class LyingTimelines : public ::testing::TestWithParam<LyingTimeline> {};

std::vector<LyingTimeline> LyingTimelineCases() {
    const std::vector<std::string> pictures{"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=2"};
    const std::vector<std::string> sound{"-f", "lavfi", "-i", "sine=f=440:sample_rate=44100:d=2"};
    const std::vector<std::string> h264{"-c:v",      "libx264",  "-preset",
                                        "ultrafast", "-pix_fmt", "yuv420p"};
    const std::string jumpVideo = "setts=ts=if(gte(N\\,30)\\,TS+36000/TB\\,TS)";
    const std::string jumpSound = "setts=ts=if(gte(TS*TB\\,1)\\,TS+36000/TB\\,TS)";
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const double hold = kLongestHoldSeconds;
    return {
        // Both streams jump (by different amounts: the MP4 muxer wraps the video's clock).
        {"Mp4BothStreams", "jump_av.mp4",
         join({pictures, sound, h264, {"-c:a", "aac", "-bsf:v", jumpVideo, "-bsf:a", jumpSound}}),
         2.0 + hold},
        {"MkvPicturesOnly", "jump_v.mkv", join({pictures, h264, {"-bsf:v", jumpVideo}}),
         2.0 + hold},
        // The sound goes on through the gap in the pictures: the picture is
        // held while it plays, then for at most the bound.
        {"MkvSoundGoesOn", "jump_v_sound.mkv",
         join({pictures, sound, h264, {"-c:a", "libvorbis", "-bsf:v", jumpVideo}}), 3.0 + hold},
    };
}

TEST_P(LyingTimelines, AreClosedAndReportTheLengthWritten) {
    const LyingTimeline& c = GetParam();
    const std::string input = Generated(c.file, c.args);
    ASSERT_LT(fs::file_size(input), 1u << 20);
    ASSERT_GT(testing::MediaDuration(input), 1000.0); // what the file claims
    const std::string dir = FreshFolder("lying");
    Transcoder t;
    ASSERT_TRUE(t.Open(input)) << t.Refusal();
    EXPECT_NEAR(t.Duration(), c.length, 0.1);
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    // Before gaps were closed this ran for many minutes writing gigabytes.
    const auto started = std::chrono::steady_clock::now();
    Transcoder::Progress p = t.CurrentProgress();
    while (p.state == Transcoder::State::Running &&
           std::chrono::steady_clock::now() - started < 120s) {
        std::this_thread::sleep_for(20ms);
        p = t.CurrentProgress();
    }
    t.Close();
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    EXPECT_LT(fs::file_size(dir + "/out.mpg"), 8u << 20);
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    EXPECT_NEAR(f.video[0].length, c.length, 0.1);
    EXPECT_NEAR(f.video[0].length, t.Duration(), 0.05);
    EXPECT_NEAR(f.audio[0].length, f.video[0].length, 0.05);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, LyingTimelines, ::testing::ValuesIn(LyingTimelineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A source that is swapped for a named pipe after it was accepted is not
// waited on: the conversion fails at once.
TEST(BrokenInputs, ASourceSwappedForAPipeFailsInsteadOfWaiting) {
    const std::string dir = FreshFolder("swapped");
    const std::string source = dir + "/clip.mp4";
    fs::copy_file(SmallClip(), source);
    Transcoder t;
    ASSERT_TRUE(t.Open(source));
    fs::remove(source);
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    (void)t.Save(dir + "/out.mpg");
    const Transcoder::Progress p = WaitForEnd(t);
    EXPECT_EQ(p.state, Transcoder::State::Failed);
    EXPECT_EQ(EntriesIn(dir), 1u); // the pipe
    fs::remove_all(dir);
}

TEST(BrokenInputs, AnUnwritableOutputFailsAndLeavesNothing) {
    const std::string input = SmallClip();
    const std::string dir = FreshFolder("unwritable");
    for (const std::string& output : {dir + "/no/such/folder/out.mpg", dir + "/existing-folder",
                                      std::string("/proc/out.mpg")}) {
        fs::create_directories(dir + "/existing-folder");
        Transcoder t;
        ASSERT_TRUE(t.Open(input));
        (void)t.Save(output);
        const Transcoder::Progress p = WaitForEnd(t);
        EXPECT_EQ(p.state, Transcoder::State::Failed) << output;
        EXPECT_FALSE(p.error.empty());
    }
    EXPECT_EQ(EntriesIn(dir), 1u); // only the folder made above
    EXPECT_TRUE(fs::is_directory(dir + "/existing-folder"));
    fs::remove_all(dir);
}

// Holds this process's files to `bytes` (writes beyond fail with EFBIG, as
// on a full disk) for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// The output is written in large blocks; a write that fails in the middle
// still fails the conversion, however late it shows.
TEST(BrokenInputs, AnOutputThatCannotGrowFailsAndLeavesNothing) {
    const std::string input = SmallClip();
    const std::string dir = FreshFolder("full");
    Transcoder t;
    ASSERT_TRUE(t.Open(input));
    {
        const FileSizeLimit limit(300 * 1024);
        (void)t.Save(dir + "/out.mpg");
        const Transcoder::Progress p = WaitForEnd(t);
        EXPECT_EQ(p.state, Transcoder::State::Failed);
        EXPECT_FALSE(p.error.empty());
    }
    EXPECT_EQ(EntriesIn(dir), 0u);
    fs::remove_all(dir);
}

TEST(BrokenInputs, ASourceThatDisappearsIsNotAHang) {
    const std::string dir = FreshFolder("vanish");
    fs::copy_file(SmallClip(), dir + "/clip.mp4");
    Transcoder t;
    ASSERT_TRUE(t.Open(dir + "/clip.mp4"));
    fs::remove(dir + "/clip.mp4");
    (void)t.Save(dir + "/out.mpg");
    const Transcoder::Progress p = WaitForEnd(t);
    EXPECT_EQ(p.state, Transcoder::State::Failed);
    EXPECT_EQ(EntriesIn(dir), 0u);
    fs::remove_all(dir);
}

// What the look at Open found belongs to the file as it was: a file
// replaced by another video since is read afresh, never with the old facts.
TEST(BrokenInputs, ASourceReplacedAfterOpenIsReadAfresh) {
    const std::string dir = FreshFolder("replaced");
    const std::string source = dir + "/clip.mp4";
    fs::copy_file(SmallClip(), source);
    Transcoder t;
    ASSERT_TRUE(t.Open(source));
    fs::remove(source);
    fs::copy_file(Generated("other_640x360.mp4",
                            {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=1", "-f", "lavfi",
                             "-i", "sine=f=660:sample_rate=44100:d=1", "-c:v", "libx264", "-preset",
                             "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"}),
                  source);
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    const Transcoder::Progress p = WaitForEnd(t);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    EXPECT_NEAR(f.video[0].length, 1.0, 0.05);
    fs::remove_all(dir);
}

TEST(Cancel, CloseInTheMiddleStopsAndDeletesTheOutput) {
    const std::string input = Generated(
        "long_640x360.mp4", {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=30", "-f", "lavfi",
                             "-i", "sine=f=440:sample_rate=48000:d=30", "-c:v", "libx264",
                             "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    const std::string dir = FreshFolder("cancel");
    Transcoder t;
    ASSERT_TRUE(t.Open(input));
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    while (t.CurrentProgress().processed < 0.5 &&
           t.CurrentProgress().state == Transcoder::State::Running)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(t.CurrentProgress().state, Transcoder::State::Running);
    t.Close();
    EXPECT_EQ(EntriesIn(dir), 0u);
    t.Close(); // harmless a second time
    fs::remove_all(dir);
}

// Close answers within half a second whatever the conversion is doing, and
// leaves no output behind.
struct CloseMoment {
    const char* name;
    double afterSeconds; // of output converted; < 0: right after Save
    bool lyingSource;
};

void PrintTo(const CloseMoment& c, std::ostream* os) {
    *os << c.name;
}

class CloseAnswers : public ::testing::TestWithParam<CloseMoment> {};

TEST_P(CloseAnswers, WithinHalfASecond) {
    const CloseMoment& c = GetParam();
    const std::string input =
        c.lyingSource
            ? Generated("jump_av.mp4",
                        {"-f",       "lavfi",
                         "-i",       "testsrc2=s=320x240:r=30:d=2",
                         "-f",       "lavfi",
                         "-i",       "sine=f=440:sample_rate=44100:d=2",
                         "-c:v",     "libx264",
                         "-preset",  "ultrafast",
                         "-pix_fmt", "yuv420p",
                         "-c:a",     "aac",
                         "-bsf:v",   "setts=ts=if(gte(N\\,30)\\,TS+36000/TB\\,TS)",
                         "-bsf:a",   "setts=ts=if(gte(TS*TB\\,1)\\,TS+36000/TB\\,TS)"})
            : Generated("long_640x360.mp4",
                        {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=30", "-f", "lavfi", "-i",
                         "sine=f=440:sample_rate=48000:d=30", "-c:v", "libx264", "-preset",
                         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    const std::string dir = FreshFolder("close");
    Transcoder t;
    ASSERT_TRUE(t.Open(input));
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    while (c.afterSeconds >= 0.0 && t.CurrentProgress().processed < c.afterSeconds &&
           t.CurrentProgress().state == Transcoder::State::Running)
        std::this_thread::sleep_for(2ms);
    const auto asked = std::chrono::steady_clock::now();
    t.Close();
    const auto answered = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(answered, 500ms);
    EXPECT_EQ(EntriesIn(dir), 0u);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, CloseAnswers,
                         ::testing::Values(CloseMoment{"WhileOpening", -1.0, false},
                                           CloseMoment{"WhileConverting", 1.0, false},
                                           CloseMoment{"AtAGapInTheTimeline", 0.9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cancel, CloseWithNothingRunningIsHarmlessAndTheSourceStaysOpen) {
    Transcoder t;
    t.Close();
    ASSERT_TRUE(t.Open(SmallClip()));
    t.Close();
    EXPECT_GT(t.Duration(), 1.9);
    const std::string dir = FreshFolder("again");
    // The same converter converts twice; progress rises and ends done.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
        std::vector<double> seen;
        const Transcoder::Progress p = WaitForEnd(t, &seen);
        ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        for (double s : seen)
            EXPECT_LE(s, t.Duration());
    }
    EXPECT_EQ(EntriesIn(dir), 1u);
    fs::remove_all(dir);
}

TEST(TimeInterval, LimitsTheOutputToTheSpan) {
    const std::string dir = FreshFolder("span");
    Transcoder t;
    ASSERT_TRUE(t.Open(SmallClip()));
    t.SetTimeInterval(0.5, 1.5);
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    const Transcoder::Progress p = WaitForEnd(t);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    EXPECT_NEAR(f.video[0].length, 1.0, 0.034);
    EXPECT_NEAR(f.audio[0].length, 1.0, 0.034);
    fs::remove_all(dir);
}

TEST(Sync, SoundAndPicturesEndTogetherAfterAVariableFrameRateClip) {
    // Frames of a 30 fps pattern are dropped irregularly, the timestamps
    // kept: a variable frame rate, as phones write it.
    const std::string input = Generated(
        "vfr.mkv", {"-f",        "lavfi",
                    "-i",        "testsrc2=s=160x120:r=30:d=60",
                    "-f",        "lavfi",
                    "-i",        "sine=f=440:sample_rate=44100:d=60",
                    "-vf",       "select='not(eq(mod(n\\,7)\\,3))*not(eq(mod(n\\,11)\\,5))'",
                    "-fps_mode", "vfr",
                    "-c:v",      "libx264",
                    "-preset",   "ultrafast",
                    "-pix_fmt",  "yuv420p",
                    "-c:a",      "aac"});
    const std::string dir = FreshFolder("vfr");
    Transcoder t;
    ASSERT_TRUE(t.Open(input));
    VideoRequest video;
    video.frameRate = 25.0;
    video.height = 576;
    t.SetVideoFormat(video);
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    const Transcoder::Progress p = WaitForEnd(t);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    const testing::FileFacts f = ReadFacts(dir + "/out.mpg");
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    EXPECT_NEAR(f.video[0].length, 60.0, 0.04);
    EXPECT_LT(
        std::fabs((f.audio[0].start + f.audio[0].length) - (f.video[0].start + f.video[0].length)),
        0.04);
    fs::remove_all(dir);
}

} // namespace
} // namespace morvane::videoconverter
