// Converts a table of small generated inputs and checks the DVD stream facts
// of each output, then has the real dvdauthor take it as a title.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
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

namespace fs = std::filesystem;

// Inputs are generated from FFmpeg's test sources: a colour pattern and a tone.
std::vector<std::string> Pattern(const std::string& size, const std::string& rate,
                                 const std::string& seconds) {
    return {"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=" + rate + ":d=" + seconds};
}
std::vector<std::string> Tone(int rate, const std::string& seconds,
                              const std::string& layout = "") {
    std::string source = "sine=f=440:sample_rate=" + std::to_string(rate) + ":d=" + seconds;
    if (!layout.empty())
        source += ",aformat=channel_layouts=" + layout;
    return {"-f", "lavfi", "-i", source};
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> args;
    bool pal = false;
    bool widescreen = true;
    int requestedChannels = 2;
    int expectedChannels = 2;
    int width = 720;
    int height = 480;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> Cases() {
    const std::vector<std::string> h264{"-c:v",      "libx264",  "-preset",
                                        "ultrafast", "-pix_fmt", "yuv420p"};
    std::vector<Case> t;
    t.push_back({"Mp4H264Aac", "h264_aac.mp4",
                 Pattern("320x240", "30", "2") + Tone(44100, "2") + h264 +
                     std::vector<std::string>{"-c:a", "aac"}});
    t.push_back({"MkvVp9Opus", "vp9_opus.mkv",
                 Pattern("320x240", "24", "2") + Tone(48000, "2") +
                     std::vector<std::string>{"-c:v", "libvpx-vp9", "-deadline", "realtime",
                                              "-cpu-used", "8", "-c:a", "libopus"}});
    t.push_back({"AviMpeg4Mp3At22kHz", "mpeg4_mp3.avi",
                 Pattern("320x240", "25", "2") + Tone(22050, "2") +
                     std::vector<std::string>{"-c:v", "mpeg4", "-c:a", "libmp3lame"},
                 true, false, 2, 2, 720, 576});
    t.push_back({"Mov60fpsPcm", "h264_pcm.mov",
                 Pattern("320x240", "60", "2") + Tone(48000, "2") + h264 +
                     std::vector<std::string>{"-c:a", "pcm_s16le"}});
    t.push_back({"FlvMp3", "flv1_mp3.flv",
                 Pattern("320x240", "30", "2") + Tone(44100, "2") +
                     std::vector<std::string>{"-c:v", "flv", "-c:a", "libmp3lame"}});
    t.push_back({"WmvAsf", "wmv2_wma.wmv",
                 Pattern("320x240", "30", "2") + Tone(44100, "2") +
                     std::vector<std::string>{"-c:v", "wmv2", "-c:a", "wmav2"}});
    t.push_back({"ThreeGpH263", "h263_aac.3gp",
                 Pattern("176x144", "15", "2") + Tone(22050, "2", "mono") +
                     std::vector<std::string>{"-c:v", "h263", "-c:a", "aac"},
                 false, false, 1, 1});
    t.push_back({"MpegProgramStream", "mpeg2_mp2.mpg",
                 Pattern("352x288", "25", "2") + Tone(44100, "2") +
                     std::vector<std::string>{"-c:v", "mpeg2video", "-c:a", "mp2"},
                 true, true, 2, 2, 720, 576});
    t.push_back({"MpegTransportStream51", "mpeg2_ac3_51.ts",
                 Pattern("320x240", "30000/1001", "2") + Tone(48000, "2", "5.1") +
                     std::vector<std::string>{"-c:v", "mpeg2video", "-c:a", "ac3"},
                 false, true, 6, 6});
    t.push_back({"FiveOneDownmixedToStereo", "mpeg2_ac3_51.ts",
                 Pattern("320x240", "30000/1001", "2") + Tone(48000, "2", "5.1") +
                     std::vector<std::string>{"-c:v", "mpeg2video", "-c:a", "ac3"}});
    t.push_back({"StereoStaysStereoWhenSixAsked", "h264_aac.mp4",
                 Pattern("320x240", "30", "2") + Tone(44100, "2") + h264 +
                     std::vector<std::string>{"-c:a", "aac"},
                 false, true, 6, 2});
    t.push_back({"DvPal", "dv_pal.dv",
                 Pattern("720x576", "25", "1") + Tone(48000, "1") +
                     std::vector<std::string>{"-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-c:a",
                                              "pcm_s16le", "-ac", "2"},
                 true, false, 2, 2, 720, 576});
    t.push_back({"OddSize1279x719", "odd_1279x719.mp4",
                 Pattern("1279x719", "30", "1") + Tone(44100, "1") + h264 +
                     std::vector<std::string>{"-c:a", "aac"}});
    // Phones store the picture turned, with a display matrix that says how
    // to show it; the matrix is added to an encoded clip by a stream copy.
    t.push_back(
        {"PortraitByRotation",
         "portrait_rotated.mp4",
         {"-i",
          Generated("landscape_639x359.mp4", Pattern("639x359", "30", "1") + Tone(44100, "1") +
                                                 h264 + std::vector<std::string>{"-c:a", "aac"}),
          "-c", "copy", "-metadata:s:v:0", "rotate=90"}});
    // Long enough to be encoded in three segments on two threads.
    t.push_back({"SeveralEncodedSegments", "eleven_seconds.mp4",
                 Pattern("320x240", "30000/1001", "11") + Tone(48000, "11") + h264 +
                     std::vector<std::string>{"-c:a", "aac"}});
    t.push_back({"NoAudio", "no_audio.mp4",
                 Pattern("320x240", "30", "2") + h264 + std::vector<std::string>{"-an"}});
    t.push_back({"ShorterThanASecond", "short.mp4",
                 Pattern("320x240", "30", "0.4") + Tone(44100, "0.4") + h264 +
                     std::vector<std::string>{"-c:a", "aac"}});
    t.push_back({"SmallFrameNtsc352x240", "h264_aac.mp4",
                 Pattern("320x240", "30", "2") + Tone(44100, "2") + h264 +
                     std::vector<std::string>{"-c:a", "aac"},
                 false, false, 2, 2, 352, 240});
    return t;
}

class TranscodeTable : public ::testing::TestWithParam<Case> {};

Transcoder::Progress WaitForEnd(Transcoder& t) {
    for (;;) {
        Transcoder::Progress p = t.CurrentProgress();
        if (p.state != Transcoder::State::Running)
            return p;
        std::this_thread::sleep_for(20ms);
    }
}

TEST_P(TranscodeTable, WritesADvdStreamThatDvdauthorTakes) {
    const Case& c = GetParam();
    const std::string input = Generated(c.file, c.args);
    const std::string dir = FreshFolder(c.name);
    const std::string output = dir + "/movie_0.mpg";

    // The output lasts as long as the source's pictures, counted from the
    // start of the source (a short tail of codec padding in the sound is cut).
    const testing::FileFacts source = ReadFacts(input);
    ASSERT_EQ(source.video.size(), 1u);
    const double pictureLength = source.video[0].end - source.start;

    Transcoder t;
    ASSERT_TRUE(t.Open(input)) << t.Refusal();
    EXPECT_GT(t.Duration(), 0.0);
    VideoRequest video;
    video.width = c.width | (c.widescreen ? kWidthFlagWidescreen : 0);
    video.height = c.height;
    video.frameRate = c.pal ? 25.0 : 29.97;
    video.bitrate = 6000;
    AudioRequest audio;
    audio.channels = c.requestedChannels;
    audio.bitrate = 192000;
    t.SetVideoFormat(video);
    t.SetAudioFormat(audio);
    ASSERT_TRUE(t.Save(output).Ok());
    const Transcoder::Progress end = WaitForEnd(t);
    ASSERT_EQ(end.state, Transcoder::State::Done) << end.error;
    // Nothing but the finished file is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);

    const testing::FileFacts f = ReadFacts(output);
    ASSERT_TRUE(f.readable);
    ASSERT_EQ(f.video.size(), 1u);
    ASSERT_EQ(f.audio.size(), 1u);
    const testing::StreamFacts& v = f.video[0];
    const testing::StreamFacts& a = f.audio[0];
    EXPECT_EQ(v.codec, "mpeg2video");
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_EQ(v.pixelFormat, "yuv420p");
    EXPECT_EQ(v.frameRateNum, c.pal ? 25 : 30000);
    EXPECT_EQ(v.frameRateDen, c.pal ? 1 : 1001);
    EXPECT_EQ(f.mpeg2AspectCode, c.widescreen ? 3 : 2); // 3 = 16:9, 2 = 4:3
    EXPECT_LE(v.maxGop, c.pal ? 15 : 18);
    EXPECT_EQ(a.codec, "ac3");
    EXPECT_EQ(a.sampleRate, 48000);
    EXPECT_EQ(a.channels, c.expectedChannels);

    const double frame = c.pal ? 0.04 : 1001.0 / 30000.0;
    EXPECT_NEAR(v.length, pictureLength, frame + 1e-3);
    // Sound and pictures start and end together.
    EXPECT_NEAR(a.start, v.start, frame);
    EXPECT_NEAR(a.start + a.length, v.start + v.length, frame);

    const testing::ToolResult disc = AuthorDisc(output, c.pal, dir + "/dvd");
    EXPECT_EQ(disc.exitCode, 0) << disc.output;
    EXPECT_EQ(disc.output.find("WARN"), std::string::npos) << disc.output;
    EXPECT_EQ(disc.output.find("ERR"), std::string::npos) << disc.output;
    fs::remove_all(dir);
}

// A red picture: in BT.709 (HD) red is Y 63, in BT.601 (SD) it is Y 81.
TEST(Colours, HdColoursBecomeSdColours) {
    const std::string hd = Generated(
        "red_hd709.mp4", {"-f", "lavfi", "-i", "color=c=red:s=1280x720:r=30:d=1", "-vf",
                          "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-colorspace",
                          "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-c:v",
                          "libx264", "-preset", "ultrafast", "-qp", "0"});
    const std::string sd = Generated(
        "red_sd601.mp4", {"-f", "lavfi", "-i", "color=c=red:s=640x480:r=30:d=1", "-vf",
                          "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", "-colorspace",
                          "smpte170m", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0"});
    ASSERT_NEAR(testing::MeanColour(hd, 600, 320, 32, 32).y, 63, 2);
    const std::string dir = FreshFolder("colours");
    for (const std::string& input : {hd, sd}) {
        Transcoder t;
        ASSERT_TRUE(t.Open(input));
        VideoRequest video;
        video.width = 720 | (input == hd ? kWidthFlagWidescreen : 0);
        t.SetVideoFormat(video);
        ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
        ASSERT_EQ(WaitForEnd(t).state, Transcoder::State::Done);
        const testing::Colour c = testing::MeanColour(dir + "/out.mpg", 344, 224, 32, 32);
        EXPECT_NEAR(c.y, 81, 3) << input;
        EXPECT_NEAR(c.v, 240, 4) << input;
    }
    fs::remove_all(dir);
}

// A portrait phone clip stands upright in the middle, black at both sides.
TEST(Picture, PortraitClipIsTurnedAndPillarboxed) {
    const std::string landscape = Generated(
        "landscape_red.mp4", {"-f", "lavfi", "-i", "color=c=red:s=640x360:r=30:d=1", "-vf",
                              "format=yuv420p", "-c:v", "libx264", "-preset", "ultrafast"});
    const std::string input = Generated(
        "portrait_red.mp4", {"-i", landscape, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    const std::string dir = FreshFolder("portrait");
    Transcoder t;
    ASSERT_TRUE(t.Open(input));
    ASSERT_TRUE(t.Save(dir + "/out.mpg").Ok());
    ASSERT_EQ(WaitForEnd(t).state, Transcoder::State::Done);
    const std::string out = dir + "/out.mpg";
    // 16:9 frame, 9:16 picture: the picture is about 228 of 720 pixels wide.
    EXPECT_NEAR(testing::MeanColour(out, 8, 200, 32, 32).y, 16, 3);   // left border
    EXPECT_NEAR(testing::MeanColour(out, 680, 200, 32, 32).y, 16, 3); // right border
    EXPECT_NEAR(testing::MeanColour(out, 344, 8, 32, 32).y, 81, 4);   // top of the picture
    EXPECT_NEAR(testing::MeanColour(out, 344, 440, 32, 32).y, 81, 4); // bottom of the picture
    fs::remove_all(dir);
}

// The scaling and colours a DVD picture is compared through: the source
// shrunk by the same bicubic scaler (and, for ours, given SD colours).
constexpr const char* kSdColours =
    ",colorspace=ispace=bt709:space=bt470bg:iprimaries=bt709:primaries=bt709:itrc=bt709:"
    "trc=bt709:irange=tv:range=tv:fast=1";

// Mean PSNR (dB, over all planes) of a DVD output against `source` decoded
// with `decodeOptions`, scaled to 720x480 and followed by `afterScaling`.
double Psnr(const std::string& output, const std::string& source, const std::string& afterScaling,
            const std::vector<std::string>& decodeOptions = {}) {
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-hide_banner", "-i", output};
    argv.insert(argv.end(), decodeOptions.begin(), decodeOptions.end());
    const std::vector<std::string> rest{
        "-i",
        source,
        "-lavfi",
        "[1:v]scale=720:480:flags=bicubic" + afterScaling +
            ",setsar=1,setpts=PTS-STARTPTS[ref];[0:v]setsar=1,setpts=PTS-STARTPTS[out];"
            "[out][ref]psnr",
        "-f",
        "null",
        "-"};
    argv.insert(argv.end(), rest.begin(), rest.end());
    const testing::ToolResult r = testing::RunTool(argv);
    const auto at = r.output.rfind("average:");
    if (r.exitCode != 0 || at == std::string::npos) {
        ADD_FAILURE() << r.output;
        return 0.0;
    }
    return std::stod(r.output.substr(at + 8));
}

std::string ConvertedNtsc(const std::string& input, const std::string& output) {
    Transcoder t;
    EXPECT_TRUE(t.Open(input)) << t.Refusal();
    VideoRequest video;
    video.width = 720 | kWidthFlagWidescreen;
    video.height = 480;
    video.frameRate = 29.97;
    video.bitrate = 6000;
    t.SetVideoFormat(video);
    EXPECT_TRUE(t.Save(output).Ok());
    const Transcoder::Progress end = WaitForEnd(t);
    EXPECT_EQ(end.state, Transcoder::State::Done) << end.error;
    return output;
}

// A 1080p camera-like clip: a moving pattern under temporal grain, H.264
// with a fixed pattern of referenced B-pictures.
std::string GrainyCameraClip(const std::string& name, int grain, int crf) {
    return Generated(name, Pattern("1920x1080", "30000/1001", "2") +
                               std::vector<std::string>{
                                   "-vf", "noise=alls=" + std::to_string(grain) + ":allf=t", "-c:v",
                                   "libx264", "-preset", "veryfast", "-crf", std::to_string(crf),
                                   "-bf", "3", "-b_strategy", "0", "-x264-params",
                                   "b-pyramid=normal", "-pix_fmt", "yuv420p"});
}

// A clean full-HD clip: H.264 with referenced B-pictures, light grain.
std::string FullHdClip() {
    return Generated("fullhd_bpyramid.mp4",
                     Pattern("1920x1080", "30000/1001", "3") +
                         std::vector<std::string>{"-vf", "noise=alls=2:allf=t", "-c:v", "libx264",
                                                  "-preset", "medium", "-crf", "24", "-x264-params",
                                                  "keyint=120:bframes=3:b-pyramid=normal:ref=4",
                                                  "-pix_fmt", "yuv420p"});
}

// Bytes of the video stream of an MPEG program stream.
double VideoStreamBytes(const std::string& mpeg, const std::string& dir) {
    const std::string video = dir + "/video.m2v";
    const testing::ToolResult r = testing::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i",
                                                    mpeg, "-map", "0:v", "-c", "copy", video});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::error_code ec;
    const auto bytes = fs::file_size(video, ec);
    return ec ? 0.0 : static_cast<double>(bytes);
}

// A full-HD camera clip (H.264 with referenced B-pictures) keeps its detail:
// the DVD picture is compared with the source shrunk by the same bicubic
// scaler and given SD colours. Anything that damages the decoded pictures,
// their colours or their scaling shows up as a far lower figure.
TEST(Picture, FullHdClipKeepsItsDetail) {
    const std::string input = FullHdClip();
    const std::string dir = FreshFolder("fullhd");
    const std::string output = ConvertedNtsc(input, dir + "/out.mpg");
    // 55 dB here; a softer scaler gives 46, wrong colours 24.
    EXPECT_GT(Psnr(output, input, kSdColours), 50.0);
    fs::remove_all(dir);
}

// Clean pictures get the bitrate asked for. Shrunk to DVD size, this clip is
// so clean that an encoder stopped one step short of its finest quantiser
// (FFmpeg's default) spends only about 60 % of it and loses 4-5 dB.
TEST(Picture, CleanPicturesSpendTheBitrateAskedFor) {
    const std::string input = FullHdClip();
    const std::string dir = FreshFolder("clean");
    const std::string output = ConvertedNtsc(input, dir + "/out.mpg");
    const testing::FileFacts facts = ReadFacts(output);
    ASSERT_EQ(facts.video.size(), 1u);
    const double seconds = facts.video[0].length;
    ASSERT_GT(seconds, 2.9);
    const double bitsPerSecond = 8.0 * VideoStreamBytes(output, dir) / seconds;
    EXPECT_GT(bitsPerSecond, 0.9 * 6000000) << bitsPerSecond << " bit/s of 6000000 asked";
    fs::remove_all(dir);
}

// Every B-picture of the source is deblocked: the DVD picture is closer to
// the fully decoded source than to one decoded without deblocking its
// B-pictures (which differs by up to a decibel on a grainy camera clip).
TEST(Picture, BPicturesOfTheSourceAreDeblocked) {
    const std::string input = GrainyCameraClip("grainy_deblocking.mp4", 6, 36);
    const std::string dir = FreshFolder("deblock");
    const std::string output = ConvertedNtsc(input, dir + "/out.mpg");
    const double full = Psnr(output, input, kSdColours);
    const double skipped = Psnr(output, input, kSdColours, {"-skip_loop_filter", "bidir"});
    EXPECT_GT(full, skipped + 0.1) << "full " << full << " dB, undeblocked B " << skipped << " dB";
    fs::remove_all(dir);
}

// On grainy camera footage the DVD picture is at least as good as that of
// `ffmpeg -target ntsc-dvd` at the same bitrate (each against the source
// shrunk the same way, ours with the SD colours it writes).
TEST(Picture, GrainyCameraClipIsAtLeastAsGoodAsTheReferenceEncoder) {
    const std::string input = GrainyCameraClip("grainy_camera.mp4", 8, 26);
    const std::string dir = FreshFolder("grainy");
    const std::string ours = ConvertedNtsc(input, dir + "/ours.mpg");
    const testing::ToolResult ref =
        testing::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", input, "-target",
                          "ntsc-dvd", "-aspect", "16:9", "-b:v", "6000000", dir + "/ref.mpg"});
    ASSERT_EQ(ref.exitCode, 0) << ref.output;
    const double oursDb = Psnr(ours, input, kSdColours);
    const double refDb = Psnr(dir + "/ref.mpg", input, "");
    EXPECT_GE(oursDb, refDb) << "ours " << oursDb << " dB, ffmpeg " << refDb << " dB";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TranscodeTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::videoconverter
