/*
 * Runs EncodeMenuVideo on test pictures made by the ffmpeg program and checks the MPEG program
 * stream it writes. The checks cover frame count, size, codec and timestamps per TV standard, the
 * sequence-header and pack fields a DVD needs, and the return value 1 with its error text for
 * unreadable input, unwritable output or a stop request. They also show that a failed or stopped
 * run leaves no output file. Results are read back with the probe helpers and raw header parsers,
 * and FFmpeg's own log is captured during encoding to show it warns about nothing.
 */
#include "components/authoring/menus/menu_video_encoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <utility>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "tests/components/authoring/menus/media_probe.h"
#include "tests/components/authoring/menus/mpeg_headers.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

using test::ProbeMedia;

// A small test picture made by the ffmpeg program.
bool MakePicture(const std::string& path, const std::string& size) {
    // Writes one frame of lavfi's testsrc pattern at the given size as a PNG; it counts as made
    // only when the program exits successfully and the file exists.
    morvane::process::SpawnOptions options;
    options.argv = {"ffmpeg",    "-nostdin", "-loglevel",
                    "error",     "-y",       "-f",
                    "lavfi",     "-i",       "testsrc=size=" + size + ":rate=1",
                    "-frames:v", "1",        "-f",
                    "image2",    "-c:v",     "png",
                    path};
    const auto result = morvane::process::RunAndCapture(options);
    return result && result->status.Success() && std::filesystem::exists(path);
}

// One TV standard: its frame height and the expected 90 kHz timestamp of each of twelve frames
// relative to the first; for PAL, 90000 / 25 gives 3600 per frame.
struct Standard {
    bool isPal;
    int height;
    std::vector<int64_t> timestamps;
};

std::ostream& operator<<(std::ostream& out, const Standard& s) {
    return out << (s.isPal ? "PAL" : "NTSC");
}

class MenuVideoEncoderStandards : public ::testing::TestWithParam<Standard> {};

TEST_P(MenuVideoEncoderStandards, TwelveFramesOfOneVideoStreamWithTheListedTimestamps) {
    const Standard& standard = GetParam();
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    // The picture is smaller than the output, so the encoder has to scale it.
    ASSERT_TRUE(MakePicture(picture, "320x200")); // another size than the output
    const std::string output = folder.File("menu_0.mpg.mpg");

    // The second field of MenuVideoFormat is the wide flag, as the Shape cases print it.
    ASSERT_EQ(EncodeMenuVideo(picture, output, MenuVideoFormat{standard.isPal, true}), 0);

    const test::MediaInfo info = ProbeMedia(output);
    ASSERT_TRUE(info.opened);
    // One video stream and no audio; the DVD format's navigation packets
    // show up as a data stream beside it.
    std::vector<test::StreamInfo> videos;
    for (const test::StreamInfo& stream : info.streams) {
        EXPECT_NE(stream.type, AVMEDIA_TYPE_AUDIO);
        if (stream.type == AVMEDIA_TYPE_VIDEO) {
            videos.push_back(stream);
        }
    }
    ASSERT_EQ(videos.size(), 1u);
    const test::StreamInfo& video = videos[0];
    EXPECT_EQ(video.type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video.codec, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(video.width, 720);
    EXPECT_EQ(video.height, standard.height);
    // Twelve packets in the video stream, one for each frame.
    ASSERT_EQ(video.pts.size(), 12u);
    // A program stream carries a timestamp only for frames that begin a
    // packet, shifted by the muxer's start delay; the first frame always has
    // one. Every timestamp written must sit at its frame's place.
    ASSERT_NE(video.pts[0], AV_NOPTS_VALUE);
    int stamped = 0;
    for (int k = 0; k < 12; ++k) {
        if (video.pts[k] != AV_NOPTS_VALUE) {
            EXPECT_EQ(video.pts[k] - video.pts[0], standard.timestamps[k]) << "frame " << k;
            ++stamped;
        }
    }
    // At least two stamped frames, so the spacing is actually checked and not only frame 0.
    EXPECT_GE(stamped, 2);
    for (int k = 0; k < 12; ++k) {
        // MenuFrameTimestamp must give the same table that the file shows.
        EXPECT_EQ(MenuFrameTimestamp(k, standard.isPal), standard.timestamps[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(NtscAndPal, MenuVideoEncoderStandards,
                         ::testing::Values(Standard{false,
                                                    480,
                                                    {0, 3002, 6005, 9009, 12011, 15014, 18018,
                                                     21020, 24023, 27026, 30029, 33033}},
                                           Standard{true,
                                                    576,
                                                    {0, 3600, 7200, 10800, 14400, 18000, 21600,
                                                     25200, 28800, 32400, 36000, 39600}}));

TEST(MenuVideoEncoder, PictureThatCannotBeReadGivesOneAndNoOutput) {
    TempFolder folder;
    const std::string notAPicture = folder.File("notes.png");
    std::ofstream(notAPicture) << "this is not a picture";
    const std::string output = folder.File("menu.mpg");
    // A missing file and a file that is not a picture both give 1 and the same message, and the
    // stale output placed before each run is removed.
    for (const std::string& input : {folder.File("missing.png"), notAPicture}) {
        std::ofstream(output) << "stale output of an earlier run";
        std::string error;
        EXPECT_EQ(EncodeMenuVideo(input, output, MenuVideoFormat{}, nullptr, &error), 1) << input;
        EXPECT_EQ(error, "the menu picture cannot be read");
        EXPECT_FALSE(std::filesystem::exists(output)) << input;
    }
}

TEST(MenuVideoEncoder, UnwritableOutputGivesOne) {
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    ASSERT_TRUE(MakePicture(picture, "720x540"));
    std::string error;
    EXPECT_EQ(EncodeMenuVideo(picture, folder.File("no-such-folder/menu.mpg"),
                              MenuVideoFormat{true, true}, nullptr, &error),
              1);
    // The message carries the system's error text for the missing folder.
    EXPECT_EQ(error, "No such file or directory while writing the menu video");
}

// Paths are taken literally: no protocol prefix, no picture-sequence pattern.
TEST(MenuVideoEncoder, PathsWithPatternCharactersAreTakenLiterally) {
    TempFolder plain;
    ASSERT_TRUE(MakePicture(plain.File("page.png"), "720x540"));
    // The folder and file names contain %d, quotes, & and a colon; encoding must still read the
    // picture and write the output at exactly these paths.
    TempFolder folder("100%d 'menu' & more: ü");
    const std::string picture = folder.File("page_%03d.png");
    std::filesystem::copy_file(plain.File("page.png"), picture);
    const std::string output = folder.File("menu_%d.mpg");
    ASSERT_EQ(EncodeMenuVideo(picture, output, MenuVideoFormat{}), 0);
    EXPECT_TRUE(ProbeMedia(output).opened);
}

// What FFmpeg says while the test runs, from warnings up.
class FfmpegMessages {
public:
    // Clears lines left by an earlier instance before routing FFmpeg's log to Collect; the
    // destructor restores the default logger so later tests print normally.
    FfmpegMessages() {
        Lines().clear();
        av_log_set_callback(&Collect);
    }
    ~FfmpegMessages() { av_log_set_callback(av_log_default_callback); }
    // Hands over the collected lines and empties the store under the same lock that Collect takes.
    std::vector<std::string> Take() {
        std::lock_guard lock(Mutex());
        return std::exchange(Lines(), {});
    }

private:
    // These are function-local statics because the log callback is a plain function whose pointer
    // argument is the logging context, so Collect can reach shared state only this way.
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Collect(void*, int level, const char* format, va_list args) {
        // Lower levels are more severe, so info, verbose and debug messages are dropped; longer
        // messages are cut to 1023 characters.
        if (level > AV_LOG_WARNING) {
            return;
        }
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        std::lock_guard lock(Mutex());
        Lines().push_back(text);
    }
};

// An output format with the aspect code and height its sequence headers must carry: MPEG-2 uses
// aspect code 2 for 4:3 and 3 for 16:9.
struct Shape {
    MenuVideoFormat format;
    int aspectCode;
    int height;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) {
    return out << (s.format.isPal ? "PAL " : "NTSC ") << (s.format.wide ? "16:9" : "4:3");
}

class MenuVideoEncoderShapes : public ::testing::TestWithParam<Shape> {};

// The stream states what a DVD allows: the aspect code of the titles, a
// video rate of at most 9.8 Mbit/s through a 224 KiB buffer, packs at the DVD
// mux rate; and FFmpeg has nothing to warn about while writing it.
TEST_P(MenuVideoEncoderShapes, HeadersStateTheDvdAspectRatesAndBuffer) {
    const Shape& shape = GetParam();
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    ASSERT_TRUE(MakePicture(picture, "720x540"));
    const std::string output = folder.File("menu_0.mpg.mpg");
    FfmpegMessages messages;
    ASSERT_EQ(EncodeMenuVideo(picture, output, shape.format), 0);
    // FFmpeg reported nothing at warning level or above while encoding.
    EXPECT_EQ(messages.Take(), std::vector<std::string>{});

    const std::string bytes = morvane::test::ReadFile(output);
    const std::vector<test::SequenceHeader> headers = test::ReadSequenceHeaders(bytes);
    ASSERT_FALSE(headers.empty());
    for (const test::SequenceHeader& h : headers) {
        EXPECT_EQ(h.width, 720);
        EXPECT_EQ(h.height, shape.height);
        EXPECT_EQ(h.aspectCode, shape.aspectCode);
        // MPEG-2 uses frame rate code 3 for 25 fps (PAL) and 4 for 29.97 fps (NTSC).
        EXPECT_EQ(h.frameRateCode, shape.format.isPal ? 3 : 4);
        EXPECT_EQ(h.bitRate, 9800000);
        // 224 KiB expressed in bits: 224 * 1024 * 8 = 1835008.
        EXPECT_EQ(h.vbvBufferBits, 224 * 1024 * 8);
    }
    const std::vector<int64_t> rates = test::ReadPackMuxRates(bytes);
    ASSERT_FALSE(rates.empty());
    for (int64_t rate : rates) {
        // Every pack header must state this same mux rate.
        EXPECT_EQ(rate, 10080000);
    }
    // The wide flag read back from the file must match the format's.
    EXPECT_EQ(ReadWideAspect(output), std::optional<bool>(shape.format.wide));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuVideoEncoderShapes,
                         ::testing::Values(Shape{{false, true}, 3, 480},
                                           Shape{{true, true}, 3, 576},
                                           Shape{{false, false}, 2, 480},
                                           Shape{{true, false}, 2, 576}));

TEST(MenuVideoEncoder, AStopRequestEndsTheEncodingAndLeavesNoOutput) {
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    ASSERT_TRUE(MakePicture(picture, "720x540"));
    const std::string output = folder.File("menu.mpg");
    // With stop already set before the call, the run returns 1 with "stopped" and no output file
    // remains.
    const std::atomic<bool> stop{true};
    std::string error;
    EXPECT_EQ(EncodeMenuVideo(picture, output, MenuVideoFormat{}, &stop, &error), 1);
    EXPECT_EQ(error, "stopped");
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace
} // namespace morvane::authoring::menus
