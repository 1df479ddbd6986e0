// The picture shape of a disc: 4:3 when the picture of every title is 4:3
// or narrower (full-width pictures, no bars at the sides), 16:9 otherwise
// (4:3 titles between bars), or as the project is told. The IFO says the
// shape, and the menus follow it.
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include "components/authoring/interfaces.h"
#include "platform/process/process.h"
#include "tests/components/authoring/save_fixture.h"
#include "tests/components/authoring/test_media.h"

namespace morvane::authoring {
namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using test::VobrixSaveTest;

namespace fs = std::filesystem;

// A light grey clip of the given size (so black bars stand out), with a tone.
bool MakePlainClip(const std::string& path, const std::string& size, double seconds) {
    const std::string duration = std::to_string(seconds);
    return test::RunFfmpeg(
        {"-f", "lavfi", "-i", "color=c=0xC0C0C0:size=" + size + ":rate=25:duration=" + duration,
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + duration, "-c:v",
         "mpeg4", "-q:v", "3", "-c:a", "aac", "-b:a", "64k", path});
}

// The shape each title of the disc has in its IFO, as lsdvd reads it.
std::vector<std::string> TitleAspects(const std::string& folder) {
    morvane::process::SpawnOptions o;
    o.argv = {"lsdvd", "-Ox", "-v", folder};
    o.stdErr = morvane::process::Redirect::Null();
    auto r = morvane::process::RunAndCapture(o, false);
    std::vector<std::string> aspects;
    if (!r)
        return aspects;
    for (size_t at = 0; (at = r->output.find("<aspect>", at)) != std::string::npos;) {
        at += 8;
        aspects.push_back(r->output.substr(at, r->output.find('<', at) - at));
    }
    return aspects;
}

// How a 4:3 screen may show the titleset's titles and its menus, as the IFO
// permits it: 0 pan-scan or letterbox, 1 pan-scan only, 2 letterbox only,
// 3 neither (what a 4:3 picture gets, needing no change).
struct DisplayFormats {
    int titles = -1;
    int menus = -1;
};
DisplayFormats PermittedDisplayFormats(const std::string& folder) {
    DisplayFormats formats;
    dvd_reader_t* dvd = DVDOpen(folder.c_str());
    if (!dvd)
        return formats;
    if (ifo_handle_t* ifo = ifoOpen(dvd, 1)) {
        formats.titles = ifo->vtsi_mat->vts_video_attr.permitted_df;
        formats.menus = ifo->vtsi_mat->vtsm_video_attr.permitted_df;
        ifoClose(ifo);
    }
    DVDClose(dvd);
    return formats;
}

// The display shape written in the first MPEG-2 sequence header of a file:
// "4:3", "16:9" or "" when there is none.
std::string StreamAspect(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    for (size_t i = 0; i + 8 <= data.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB3) {
            const int code = data[i + 7] >> 4;
            return code == 2 ? "4:3" : code == 3 ? "16:9" : "?";
        }
    }
    return "";
}

// Mean brightness of the frame's left and right columns and of its top and
// bottom rows (eight pixels deep), from the first picture of the title VOB.
struct Edges {
    double sides = 0;
    double topAndBottom = 0;
};
std::optional<Edges> FirstPictureEdges(const std::string& vob, const std::string& work) {
    const std::string raw = work + "/frame.gray";
    morvane::process::SpawnOptions o;
    o.argv = {"ffmpeg",    "-nostdin", "-loglevel", "error",    "-y",       "-i",   vob,
              "-frames:v", "1",        "-f",        "rawvideo", "-pix_fmt", "gray", raw};
    auto r = morvane::process::RunAndCapture(o);
    if (!r || !r->status.Success())
        return std::nullopt;
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    const int w = 720;
    if (d.size() % w != 0)
        return std::nullopt;
    const int h = static_cast<int>(d.size() / w);
    double sides = 0, rows = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x)
            sides += d[y * w + x] + d[y * w + (w - 1 - x)];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < w; ++x)
            rows += d[y * w + x] + d[(h - 1 - y) * w + x];
    return Edges{sides / (16.0 * h), rows / (16.0 * w)};
}

struct AspectCase {
    const char* name;
    std::vector<std::string> sizes; // of the titles' pictures, in order
    int32_t asked;                  // VOBRIX_ASPECT_...
    bool wide;                      // the disc's shape
    bool barsAtTheSides;            // the first title between bars left and right
    bool barsAboveAndBelow;         // the first title between bars above and below
};

void PrintTo(const AspectCase& c, std::ostream* os) {
    *os << c.name;
}

class DiscAspectTest : public VobrixSaveTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(DiscAspectTest, TheDiscTakesTheShapeOfItsTitles) {
    const AspectCase& c = GetParam();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string path = root / ("clip" + std::to_string(i) + ".mp4");
        ASSERT_TRUE(MakePlainClip(path, c.sizes[i], 1.0));
        ASSERT_EQ(project->MovieAdd(Bstr(path).get()), S_OK);
    }
    ComPtr<IDVDCreaterOptions> options;
    ASSERT_EQ(project.As(options), S_OK);
    ASSERT_EQ(options->put_Aspect(c.asked), S_OK);
    int32_t disc = -1;
    ASSERT_EQ(options->get_DiscAspect(&disc), S_OK);
    EXPECT_EQ(disc, c.wide ? VOBRIX_ASPECT_16X9 : VOBRIX_ASPECT_4X3);
    ApplyWizard(c.sizes.size() > 1 ? 1 : 0);

    const std::string out = root / "out";
    ASSERT_EQ(Save(out), S_OK) << lastError;
    const std::string shape = c.wide ? "16/9" : "4/3";
    EXPECT_EQ(TitleAspects(out), std::vector<std::string>(c.sizes.size(), shape));
    // A 16:9 picture carries no pan-scan window, so a 4:3 screen shows it
    // letterboxed, never cropped at the sides.
    const DisplayFormats formats = PermittedDisplayFormats(out);
    EXPECT_EQ(formats.titles, c.wide ? 2 : 3);
    if (c.sizes.size() > 1) {
        EXPECT_EQ(StreamAspect(out + "/VIDEO_TS/VTS_01_0.VOB"), c.wide ? "16:9" : "4:3")
            << "the menu follows the disc";
        EXPECT_EQ(formats.menus, c.wide ? 2 : 3);
    }
    const std::optional<Edges> edges =
        FirstPictureEdges(out + "/VIDEO_TS/VTS_01_1.VOB", root.Path());
    ASSERT_TRUE(edges);
    // Black is 16, the picture 0xC0 = 192 (less at the edges of the bars).
    EXPECT_EQ(edges->sides < 40, c.barsAtTheSides) << edges->sides;
    EXPECT_EQ(edges->topAndBottom < 40, c.barsAboveAndBelow) << edges->topAndBottom;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscAspectTest,
    ::testing::Values(
        AspectCase{"every_title_4x3",
                   {"320x240", "640x480"},
                   VOBRIX_ASPECT_AUTOMATIC,
                   false,
                   false,
                   false},
        AspectCase{"one_4x3_title", {"320x240"}, VOBRIX_ASPECT_AUTOMATIC, false, false, false},
        AspectCase{"portrait_and_4x3",
                   {"240x320", "320x240"},
                   VOBRIX_ASPECT_AUTOMATIC,
                   false,
                   true,
                   false},
        AspectCase{"mixed", {"320x240", "640x360"}, VOBRIX_ASPECT_AUTOMATIC, true, true, false},
        AspectCase{"every_title_16x9",
                   {"640x360", "640x360"},
                   VOBRIX_ASPECT_AUTOMATIC,
                   true,
                   false,
                   false},
        AspectCase{
            "4x3_titles_asked_16x9", {"320x240", "320x240"}, VOBRIX_ASPECT_16X9, true, true, false},
        AspectCase{"16x9_titles_asked_4x3",
                   {"640x360", "640x360"},
                   VOBRIX_ASPECT_4X3,
                   false,
                   false,
                   true}),
    [](const ::testing::TestParamInfo<AspectCase>& info) { return std::string(info.param.name); });

TEST_F(VobrixSaveTest, AnUnknownShapeIsRefusedAndTheSettingKept) {
    ComPtr<IDVDCreaterOptions> options;
    ASSERT_EQ(project.As(options), S_OK);
    int32_t aspect = -1;
    EXPECT_EQ(options->get_Aspect(&aspect), S_OK);
    EXPECT_EQ(aspect, VOBRIX_ASPECT_AUTOMATIC);
    EXPECT_EQ(options->put_Aspect(VOBRIX_ASPECT_4X3), S_OK);
    EXPECT_EQ(options->put_Aspect(3), E_INVALIDARG);
    EXPECT_EQ(options->get_Aspect(&aspect), S_OK);
    EXPECT_EQ(aspect, VOBRIX_ASPECT_4X3);
    // Without titles the disc would be 16:9 unless told otherwise.
    EXPECT_EQ(options->put_Aspect(VOBRIX_ASPECT_AUTOMATIC), S_OK);
    EXPECT_EQ(options->get_DiscAspect(&aspect), S_OK);
    EXPECT_EQ(aspect, VOBRIX_ASPECT_16X9);
}

} // namespace
} // namespace morvane::authoring
