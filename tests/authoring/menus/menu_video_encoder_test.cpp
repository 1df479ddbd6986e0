/*
 * Checks EncodeMenuVideo, which turns one still picture into a short MPEG-2 menu video, by probing
 * what it writes. For NTSC and PAL the output must hold twelve frames of one 720-wide video
 * stream, with timestamps at each frame's place. Unreadable pictures and unwritable paths must
 * give exit code 1 and leave no output, and paths must be taken literally. Test pictures come from
 * the ffmpeg program through MakePicture, and each output is read back with ProbeMedia.
 */
#include "authoring/menus/menu_video_encoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "tests/authoring/menus/media_probe.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

using test::ProbeMedia;

// A small test picture made by the ffmpeg program.
bool MakePicture(const std::string& path, const std::string& size) {
    // Runs ffmpeg's lavfi test source for a single frame and writes it as PNG. Success needs a
    // zero exit status and the file on disk, so a missing ffmpeg gives false.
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

// One case per video standard: the expected picture height and the offset of each of the twelve
// frames from the first. The PAL list grows by 3600 per frame; the NTSC list grows by 3002 to
// 3004, so its steps are not all equal.
struct Standard {
    bool isPal;
    int height;
    std::vector<int64_t> timestamps;
};

// Names the parameter in test output as PAL or NTSC.
std::ostream& operator<<(std::ostream& out, const Standard& s) {
    return out << (s.isPal ? "PAL" : "NTSC");
}

class MenuVideoEncoderStandards : public ::testing::TestWithParam<Standard> {};

TEST_P(MenuVideoEncoderStandards, TwelveFramesOfOneVideoStreamWithTheListedTimestamps) {
    const Standard& standard = GetParam();
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    ASSERT_TRUE(MakePicture(picture, "320x200")); // another size than the output
    const std::string output = folder.File("menu_0.mpg.mpg");

    // EncodeMenuVideo returns 0 on success and 1 on failure, as the tests below expect.
    ASSERT_EQ(EncodeMenuVideo(picture, output, standard.isPal), 0);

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
    // Exactly one video stream is required; other streams are allowed as long as none is audio.
    ASSERT_EQ(videos.size(), 1u);
    const test::StreamInfo& video = videos[0];
    EXPECT_EQ(video.type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video.codec, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(video.width, 720);
    EXPECT_EQ(video.height, standard.height);
    ASSERT_EQ(video.pts.size(), 12u);
    // A program stream carries a timestamp only for frames that begin a
    // packet, shifted by the muxer's start delay; the first frame always has
    // one. Every timestamp written must sit at its frame's place.
    ASSERT_NE(video.pts[0], AV_NOPTS_VALUE);
    // Only frames that carry a timestamp are compared, and they are counted in stamped. At least
    // two must carry one, so the check covers more than the first frame, whose difference from
    // itself is always 0.
    int stamped = 0;
    for (int k = 0; k < 12; ++k) {
        if (video.pts[k] != AV_NOPTS_VALUE) {
            EXPECT_EQ(video.pts[k] - video.pts[0], standard.timestamps[k]) << "frame " << k;
            ++stamped;
        }
    }
    EXPECT_GE(stamped, 2);
    // MenuFrameTimestamp must give the same table for all twelve frames, whether or not the file
    // stamps them.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(MenuFrameTimestamp(k, standard.isPal), standard.timestamps[k]);
    }
}

// Heights 480 and 576 are the NTSC and PAL frame heights.
INSTANTIATE_TEST_SUITE_P(NtscAndPal, MenuVideoEncoderStandards,
                         ::testing::Values(Standard{false,
                                                    480,
                                                    {0, 3002, 6005, 9009, 12011, 15014, 18018,
                                                     21020, 24023, 27026, 30029, 33033}},
                                           Standard{true,
                                                    576,
                                                    {0, 3600, 7200, 10800, 14400, 18000, 21600,
                                                     25200, 28800, 32400, 36000, 39600}}));

// Covers a missing file and a text file with a picture name. Before each run the output is written
// with stale content, so the check shows that a failed encode removes the output file, not merely
// that none was made.
TEST(MenuVideoEncoder, PictureThatCannotBeReadGivesOneAndNoOutput) {
    TempFolder folder;
    const std::string notAPicture = folder.File("notes.png");
    std::ofstream(notAPicture) << "this is not a picture";
    const std::string output = folder.File("menu.mpg");
    for (const std::string& input : {folder.File("missing.png"), notAPicture}) {
        std::ofstream(output) << "stale output of an earlier run";
        EXPECT_EQ(EncodeMenuVideo(input, output, false), 1) << input;
        EXPECT_FALSE(std::filesystem::exists(output)) << input;
    }
}

// The output's folder does not exist, so the file cannot be created.
TEST(MenuVideoEncoder, UnwritableOutputGivesOne) {
    TempFolder folder;
    const std::string picture = folder.File("background.png");
    ASSERT_TRUE(MakePicture(picture, "720x540"));
    EXPECT_EQ(EncodeMenuVideo(picture, folder.File("no-such-folder/menu.mpg"), true), 1);
}

// Paths are taken literally: no protocol prefix, no picture-sequence pattern.
TEST(MenuVideoEncoder, PathsWithPatternCharactersAreTakenLiterally) {
    // The picture is made in a plain folder and then copied in, because MakePicture hands its path
    // to ffmpeg's image2 writer, which would read %03d as a frame-number pattern.
    TempFolder plain;
    ASSERT_TRUE(MakePicture(plain.File("page.png"), "720x540"));
    // The subfolder name mixes %d, quotes, an ampersand, a colon and a non-ASCII letter.
    TempFolder folder("100%d 'menu' & more: ü");
    const std::string picture = folder.File("page_%03d.png");
    std::filesystem::copy_file(plain.File("page.png"), picture);
    const std::string output = folder.File("menu_%d.mpg");
    ASSERT_EQ(EncodeMenuVideo(picture, output, false), 0);
    EXPECT_TRUE(ProbeMedia(output).opened);
}

} // namespace
} // namespace morvane::authoring::menus
