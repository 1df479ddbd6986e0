// Sources that already are DVD video go onto the disc untouched: the video
// stream bit for bit, the sound too where it fits a DVD. Sources that miss
// any rule are encoded, and the route says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>

#include "components/videoconverter/transcoder.h"
#include "media_fixtures.h"

namespace morvane::videoconverter {
namespace {

using namespace std::chrono_literals;
using testing::AuthorDisc;
using testing::FreshFolder;
using testing::Generated;
using testing::ReadFacts;
using testing::RunTool;
namespace fs = std::filesystem;

// An MPEG-2 program stream as a DVD camcorder or another authoring tool
// writes it: 4 s of a grainy pattern and a tone.
std::string DvdLikeSource(const std::string& name, bool pal, const std::vector<std::string>& video,
                          const std::vector<std::string>& sound) {
    // The first input is the pictures and the second a 440 Hz tone at 48 kHz, both 4 s long; NTSC
    // runs at 30000/1001 frames per second. The noise filter with allf=t changes its grain every
    // frame, and the video options that follow apply to the MPEG-2 encoder chosen last.
    std::vector<std::string> args{
        "-f",
        "lavfi",
        "-i",
        std::string("testsrc2=s=") + (pal ? "720x576:r=25" : "720x480:r=30000/1001") + ":d=4",
        "-f",
        "lavfi",
        "-i",
        "sine=f=440:sample_rate=48000:d=4",
        "-vf",
        "noise=alls=3:allf=t",
        "-c:v",
        "mpeg2video"};
    // The caller's video options go first, then its sound options, so a case can add to either or
    // replace the encoder's defaults; -f dvd comes last so that the output is written by ffmpeg's
    // DVD program stream muxer.
    args.insert(args.end(), video.begin(), video.end());
    args.insert(args.end(), sound.begin(), sound.end());
    args.insert(args.end(), {"-f", "dvd"});
    return Generated(name, args);
}

// A 16:9 stream averaging 5 Mbit/s with an 8 Mbit/s peak, a 1835008-bit VBV buffer and two
// B-pictures; with the defaults left as they are, this is what the tests expect to be copied.
const std::vector<std::string> kCompliant{"-aspect", "16:9",     "-b:v",    "5000000", "-maxrate",
                                          "8000000", "-bufsize", "1835008", "-bf",     "2"};
// The sound takes the source's 48 kHz tone rate unless a case adds -ar, as Ac3At44kHz does.
const std::vector<std::string> kAc3{"-c:a", "ac3", "-b:a", "192000"};
const std::vector<std::string> kMp2{"-c:a", "mp2", "-b:a", "224000"};

// Takes a by value, so a shared base such as kCompliant stays unchanged; With(kCompliant, {"-g",
// "30"}) gives its ten entries followed by -g 30.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The video elementary stream of a program stream, as ffmpeg takes it out.
std::string VideoStreamDigest(const std::string& file) {
    // With -c copy the video packets are passed on without decoding, and the md5 muxer hashes
    // their bytes; two equal results mean the elementary stream is identical, however each file
    // splits it into program stream packs.
    const auto r = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:v", "-c",
                            "copy", "-f", "md5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// ASSERT macros only work in functions returning void, so this one uses EXPECT; a failed Open is
// then caught by the caller's check on the returned state. No sound format is set, so the sound
// follows the transcoder's own choice.
Transcoder::Progress Convert(const std::string& input, const std::string& output, bool pal) {
    Transcoder t;
    EXPECT_TRUE(t.Open(input)) << t.Refusal();
    VideoRequest video;
    // The widescreen flag travels in the width's bits, OR'd into 720.
    video.width = 720 | kWidthFlagWidescreen;
    video.height = pal ? 576 : 480;
    video.frameRate = pal ? 25.0 : 29.97;
    video.bitrate = 6000;
    t.SetVideoFormat(video);
    EXPECT_TRUE(t.Save(output).Ok());
    return testing::WaitForEnd(t);
}

// A fatal ASSERT in this helper returns only from the helper, and the test then goes on to its
// remaining lines.
void ExpectADiscWithoutWarnings(const std::string& output, bool pal, const std::string& dir) {
    const testing::FileFacts f = ReadFacts(output);
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    // One picture lasts 40 ms at 25 fps (PAL) or about 33.4 ms at 30000/1001 fps (NTSC); the
    // starts may differ by one picture and the ends by two, e.g. 66.7 ms on NTSC.
    const double frame = pal ? 0.04 : 1001.0 / 30000.0;
    EXPECT_NEAR(f.audio[0].start, f.video[0].start, frame);
    EXPECT_NEAR(f.audio[0].start + f.audio[0].length, f.video[0].start + f.video[0].length,
                2 * frame);
    const testing::ToolResult disc = AuthorDisc(output, pal, dir + "/dvd");
    EXPECT_EQ(disc.exitCode, 0) << disc.output;
    // Any line of the authoring tool's output that contains WARN or ERR anywhere fails the check.
    EXPECT_EQ(disc.output.find("WARN"), std::string::npos) << disc.output;
    EXPECT_EQ(disc.output.find("ERR"), std::string::npos) << disc.output;
}

// route is the expected text of Progress::route; soundCodec is the codec name ReadFacts reports
// for the output's one sound stream.
struct Ready {
    const char* name;
    bool pal;
    std::vector<std::string> sound;
    const char* route;
    const char* soundCodec;
};

void PrintTo(const Ready& c, std::ostream* os) {
    *os << c.name;
}

class DvdReadySources : public ::testing::TestWithParam<Ready> {};

// The video must match byte for byte in every case, while the sound codec may change when the
// route says the sound was encoded.
TEST_P(DvdReadySources, AreCopiedBitForBit) {
    const Ready& c = GetParam();
    const std::string input =
        DvdLikeSource(std::string("ready_") + c.name + ".mpg", c.pal, kCompliant, c.sound);
    const std::string dir = FreshFolder("copy");
    const std::string output = dir + "/movie_0.mpg";
    const Transcoder::Progress p = Convert(input, output, c.pal);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    EXPECT_EQ(p.route, c.route);
    EXPECT_EQ(VideoStreamDigest(output), VideoStreamDigest(input));
    const testing::FileFacts f = ReadFacts(output);
    ASSERT_EQ(f.audio.size(), 1u);
    EXPECT_EQ(f.audio[0].codec, c.soundCodec);
    ExpectADiscWithoutWarnings(output, c.pal, dir);
    fs::remove_all(dir);
}

// The two copied cases keep AC-3 on NTSC and MP2 on PAL; the 44.1 kHz case repeats kAc3's options
// and adds -ar 44100, which is the only reason its sound is encoded.
INSTANTIATE_TEST_SUITE_P(
    Table, DvdReadySources,
    ::testing::Values(Ready{"NtscAc3", false, kAc3, "video copied, sound copied", "ac3"},
                      Ready{"PalMpegAudio", true, kMp2, "video copied, sound copied", "mp2"},
                      // NTSC players need not play MPEG audio: only the sound is encoded.
                      Ready{"NtscMpegAudio", false, kMp2,
                            "video copied, sound encoded: MPEG audio on an NTSC disc", "ac3"},
                      Ready{"Ac3At44kHz",
                            false,
                            {"-c:a", "ac3", "-b:a", "192000", "-ar", "44100"},
                            "video copied, sound encoded: sound at 44100 Hz",
                            "ac3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sound of a program stream as ffmpeg takes it out: one line per frame
// with its size and digest (timestamps left aside).
std::vector<std::string> SoundFrameDigests(const std::string& file) {
    // framemd5 writes '#' header lines and then one line per packet.
    const auto r = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:a", "-c",
                            "copy", "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> frames;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // stream, dts, pts, duration, size, digest
        std::size_t field = line.find(',');
        // The first find stops at the comma after the stream index, and three more steps reach the
        // comma after the duration; lines with fewer commas are dropped. From "0, 0, 0, 2880, 768,
        // " followed by the digest, the line keeps " 768, " and the digest.
        for (int i = 0; i < 3 && field != std::string::npos; ++i)
            field = line.find(',', field + 1);
        if (field != std::string::npos)
            frames.push_back(line.substr(field + 1));
    }
    return frames;
}

// Copied sound keeps every frame, the first too (it starts a few
// milliseconds before the first picture), and its distance to the pictures.
TEST(CopiedSound, KeepsEveryFrameInStepWithThePictures) {
    struct Case {
        const char* name;
        bool pal;
        std::vector<std::string> sound;
    };
    // SCOPED_TRACE names the case in each failure; an ASSERT that fails ends the whole test, so
    // the remaining case and its remove_all are skipped.
    for (const Case& c : {Case{"NtscAc3", false, kAc3}, Case{"PalMpegAudio", true, kMp2}}) {
        SCOPED_TRACE(c.name);
        const std::string input =
            DvdLikeSource(std::string("ready_") + c.name + ".mpg", c.pal, kCompliant, c.sound);
        const std::string dir = FreshFolder("copysound");
        const std::string output = dir + "/movie_0.mpg";
        const Transcoder::Progress p = Convert(input, output, c.pal);
        ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
        ASSERT_EQ(p.route, "video copied, sound copied");
        const std::vector<std::string> source = SoundFrameDigests(input);
        const std::vector<std::string> copied = SoundFrameDigests(output);
        // Four seconds give about 125 AC-3 frames of 32 ms or about 166 MP2 frames of 24 ms, so
        // anything under 100 means frames were lost.
        ASSERT_GT(source.size(), 100u);
        EXPECT_EQ(copied.size(), source.size());
        // The four-iterator mismatch also stops at the shorter list, so both ends are reached only
        // when the lists match entry for entry and are of equal length.
        const auto differ =
            std::mismatch(copied.begin(), copied.end(), source.begin(), source.end());
        EXPECT_TRUE(differ.first == copied.end() && differ.second == source.end())
            << "frame " << differ.second - source.begin() << " of the source differs or is missing";

        const testing::FileFacts in = ReadFacts(input);
        const testing::FileFacts out = ReadFacts(output);
        ASSERT_EQ(in.audio.size(), 1u);
        ASSERT_EQ(out.audio.size(), 1u);
        // Within one sound frame at most; the copy keeps the distance exactly.
        const double soundFrame = in.audio[0].length / static_cast<double>(source.size());
        const double distance = out.audio[0].start - out.video[0].start;
        EXPECT_NEAR(distance, in.audio[0].start - in.video[0].start, 1e-3);
        EXPECT_LT(std::fabs(distance), soundFrame);
        fs::remove_all(dir);
    }
}

// Sound that starts well before the pictures: the frames that end before
// the first picture shows are left out, all that follow are copied, and the
// disc starts with the frame playing under the first picture.
TEST(CopiedSound, AheadOfThePicturesStartsWithTheFirstPicture) {
    // -itsoffset -0.1 acts on the input that follows it, the tone, moving it 100 ms earlier; the
    // tone runs 4.1 s, so it still ends with the pictures.
    const std::string input =
        Generated("ready_sound_ahead.mpg", {"-f",         "lavfi",
                                            "-i",         "testsrc2=s=720x480:r=30000/1001:d=4",
                                            "-itsoffset", "-0.1",
                                            "-f",         "lavfi",
                                            "-i",         "sine=f=440:sample_rate=48000:d=4.1",
                                            "-vf",        "noise=alls=3:allf=t",
                                            "-c:v",       "mpeg2video",
                                            "-aspect",    "16:9",
                                            "-b:v",       "5000000",
                                            "-maxrate",   "8000000",
                                            "-bufsize",   "1835008",
                                            "-bf",        "2",
                                            "-c:a",       "ac3",
                                            "-b:a",       "192000",
                                            "-f",         "dvd"});
    const std::string dir = FreshFolder("soundahead");
    const std::string output = dir + "/movie_0.mpg";
    const Transcoder::Progress p = Convert(input, output, false);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    ASSERT_EQ(p.route, "video copied, sound copied");
    const std::vector<std::string> source = SoundFrameDigests(input);
    const std::vector<std::string> copied = SoundFrameDigests(output);
    ASSERT_GT(copied.size(), 100u);
    ASSERT_LE(copied.size(), source.size());
    // Sound frames of 32 ms from 0, the first picture shown at 105 ms: three
    // frames end before it, the fourth plays under it.
    const std::size_t left = source.size() - copied.size();
    EXPECT_EQ(left, 3u);
    // The copy must be exactly the source's frames from index left to the end: no frame after the
    // cut is changed or missing.
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), source.begin() + left));
    const testing::FileFacts in = ReadFacts(input);
    const testing::FileFacts out = ReadFacts(output);
    // The source's lead of the first picture over the start of its fourth sound frame; with the
    // figures above, 105 ms minus 96 ms leaves 9 ms, which the disc must keep to within 1 ms.
    const double ahead = in.video[0].start - (in.audio[0].start + 3 * 0.032);
    EXPECT_NEAR(out.video[0].start - out.audio[0].start, ahead, 1e-3);
    ExpectADiscWithoutWarnings(output, false, dir);
    fs::remove_all(dir);
}

// video replaces kCompliant entirely except in GroupOf30; reason is the text expected after "video
// encoded: " in the route.
struct NearlyReady {
    const char* name;
    std::vector<std::string> video;
    const char* reason;
};

void PrintTo(const NearlyReady& c, std::ostream* os) {
    *os << c.name;
}

class NearlyDvdReadySources : public ::testing::TestWithParam<NearlyReady> {};

TEST_P(NearlyDvdReadySources, AreEncodedAndSayWhy) {
    const NearlyReady& c = GetParam();
    const std::string input =
        DvdLikeSource(std::string("nearly_") + c.name + ".mpg", false, c.video, kAc3);
    const std::string dir = FreshFolder("nearly");
    const std::string output = dir + "/movie_0.mpg";
    const Transcoder::Progress p = Convert(input, output, false);
    ASSERT_EQ(p.state, Transcoder::State::Done) << p.error;
    EXPECT_EQ(p.route, std::string("video encoded: ") + c.reason);
    // A different digest shows the video was encoded rather than copied; for Size640x480 the width
    // check below shows the pictures were also scaled to the title's 720.
    EXPECT_NE(VideoStreamDigest(output), VideoStreamDigest(input));
    ExpectADiscWithoutWarnings(output, false, dir);
    EXPECT_EQ(ReadFacts(output).video.at(0).width, 720);
    fs::remove_all(dir);
}

// BitrateTooHigh expects the same message as the TooHighWithTheSound case of the copy rule table.
INSTANTIATE_TEST_SUITE_P(
    Table, NearlyDvdReadySources,
    ::testing::Values(
        // Found only while copying: the copy is given up and the file started again.
        NearlyReady{"GroupOf30", With(kCompliant, {"-g", "30"}),
                    "a group of more than 18 pictures"},
        NearlyReady{"Size640x480",
                    {"-s", "640x480", "-aspect", "16:9", "-b:v", "5000000", "-maxrate", "8000000",
                     "-bufsize", "1835008"},
                    "the frame size 640x480 is not the title's 720x480"},
        NearlyReady{"BitrateTooHigh",
                    {"-aspect", "16:9", "-b:v", "9700000", "-minrate", "9700000", "-maxrate",
                     "9700000", "-bufsize", "1835008"},
                    "a stated bitrate of 9700 kbit/s, too high with the sound"},
        NearlyReady{
            "FourByThree",
            {"-aspect", "4:3", "-b:v", "5000000", "-maxrate", "8000000", "-bufsize", "1835008"},
            "the picture shape is not 16:9"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
