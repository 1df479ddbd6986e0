// Whole discs: a project of titles through a wizard and Save, read back with
// dvdunauthor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/menus/page_canvas.h"
#include "platform/process/process.h"
#include "tests/components/authoring/menus/media_probe.h"
#include "tests/components/authoring/menus/mpeg_headers.h"
#include "tests/components/authoring/menus/png_reader.h"
#include "tests/components/authoring/menus/project_fixture.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

using test::Bstr;
using test::ComPtr;

// The authoring script dvdunauthor recovers from a VIDEO_TS folder.
std::string Unauthor(const std::string& videoTs, const TempFolder& work) {
    morvane::process::SpawnOptions options;
    options.argv = {"dvdunauthor", videoTs};
    options.workingDirectory = work.Path();
    const auto result = morvane::process::RunAndCapture(options);
    if (!result || !result->status.Success()) {
        return {};
    }
    std::ifstream in(work.File("dvdauthor.xml"));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The elements <tag ...>...</tag> of `xml`, in order (not nested in each other).
std::vector<std::string> Elements(const std::string& xml, const std::string& tag) {
    std::vector<std::string> found;
    const std::string open = "<" + tag;
    const std::string close = "</" + tag + ">";
    size_t at = 0;
    while ((at = xml.find(open, at)) != std::string::npos) {
        const size_t after = at + open.size();
        if (after < xml.size() && (xml[after] == ' ' || xml[after] == '>')) {
            const size_t end = xml.find(close, after);
            if (end == std::string::npos) {
                break;
            }
            found.push_back(xml.substr(at, end + close.size() - at));
            at = end + close.size();
        } else {
            at = after;
        }
    }
    return found;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class WholeDiscTest : public test::ProjectTest {};

// The title-safe area of a page `height` lines high: 72 columns and a tenth
// of the lines in from every edge. A line only partly outside it (line 57 of
// 576, whose lower part is inside) counts as inside.
struct SafeLines {
    int top, bottom; // [top, bottom)
};
SafeLines SafeLinesOf(int height) {
    return {height / 10, height - height / 10};
}
bool OutsideSafeArea(int x, int y, SafeLines lines) {
    return x < 72 || x >= 648 || y < lines.top || y >= lines.bottom;
}

// The largest difference of one colour channel between two 0xAARRGGBB colours.
int ChannelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) {
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return most;
}

// The first picture of every menu page decoded from the finished disc, as a
// player shows it: outside the title-safe area nothing differs from the
// background colour beyond what MPEG-2 coding adds, and the button overlay
// puts nothing there either. spumux has nothing to warn of, so the log keeps
// no word of it.
class SafeAreaDisc : public test::ProjectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SafeAreaDisc, MenuPagesShowNothingOutsideTheSafeAreaAndSpumuxNeverWarns) {
    const bool pal = GetParam();
    const int height = pal ? 576 : 480;
    const SafeLines safe = SafeLinesOf(height);
    constexpr uint32_t kBackground = 0xFF3A6EA5;
    // The coding noise of MPEG-2 around text near an edge of the area.
    constexpr int kCodingNoise = 16;
    TempFolder output;
    AddTitles(9, pal);
    ComPtr<IWizardDVDSimpleTextMenu> wizard = Wizard<IWizardDVDSimpleTextMenu>(1);
    ASSERT_EQ(wizard->Apply(), S_OK);

    // The overlay pictures (deleted by Close) and the button rectangles.
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const PageData& page : pages) {
        for (const std::string* path : {&page.image, &page.select, &page.action}) {
            const test::Picture overlay = test::ReadPng(*path);
            ASSERT_EQ(overlay.height, height) << *path;
            EXPECT_FALSE(overlay.AnyOtherThan(kKeyColor, 0, 0, 720, safe.top)) << *path;
            EXPECT_FALSE(overlay.AnyOtherThan(kKeyColor, 0, safe.bottom, 720, height)) << *path;
            EXPECT_FALSE(overlay.AnyOtherThan(kKeyColor, 0, 0, 72, height)) << *path;
            EXPECT_FALSE(overlay.AnyOtherThan(kKeyColor, 648, 0, 720, height)) << *path;
        }
        for (const ButtonData& b : page.buttons) {
            EXPECT_GE(b.startX, 72);
            EXPECT_LE(b.startX + b.width, 648);
            EXPECT_GE(b.startY, safe.top);
            EXPECT_LE(b.startY + b.height, safe.bottom);
            EXPECT_EQ(b.startY % 2, 0);
            EXPECT_EQ(b.height % 2, 0);
        }
    }

    // The log file lives on from earlier runs: only this build's part counts.
    const size_t logStart = morvane::test::ReadFile(DiagnosticLog::DefaultPath()).size();
    ASSERT_EQ(project_->Save(Bstr(output.Path()).get()), S_OK);
    ASSERT_EQ(wizard->Close(), S_OK);
    TempFolder work;
    ASSERT_FALSE(Unauthor(output.File("VIDEO_TS"), work).empty());
    for (const char* vob : {"vob_01m_001.vob", "vob_01m_002.vob"}) {
        SCOPED_TRACE(vob);
        const test::Picture picture = test::DecodeFirstPicture(work.File(vob));
        ASSERT_EQ(picture.width, 720);
        ASSERT_EQ(picture.height, height);
        int outside = 0, inside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 720; ++x) {
                const int distance = ChannelDistance(picture.At(x, y), kBackground);
                int& most = OutsideSafeArea(x, y, safe) ? outside : inside;
                most = std::max(most, distance);
            }
        }
        EXPECT_LE(outside, kCodingNoise);
        // The captions are there, in white: the picture is the page.
        EXPECT_GT(inside, 100);
    }

    const std::string log = morvane::test::ReadFile(DiagnosticLog::DefaultPath()).substr(logStart);
    EXPECT_NE(log.find("Out Save = S_OK"), std::string::npos) << log;
    EXPECT_EQ(log.find("spumux\""), std::string::npos) << log;
    EXPECT_EQ(log.find("Button y coordinates are odd"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(NtscAndPal, SafeAreaDisc, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PAL" : "NTSC";
                         });

// Nine titles through the text menu wizard, in a temporary folder whose path
// holds spaces, quotes, an ampersand, angle brackets and non-ASCII letters.
TEST_F(WholeDiscTest, NineTitlesGiveTwoMenuPagesThatJumpToTheirTitles) {
    TempFolder temp("Temp \"Do\" & <Not> 'Delete' Ünïcödé");
    TempFolder output;
    ASSERT_EQ(project_->SetTempDirectory(Bstr(temp.Path()).get()), S_OK);
    AddTitles(9);
    ComPtr<IWizardDVDSimpleTextMenu> wizard = Wizard<IWizardDVDSimpleTextMenu>(1);
    ASSERT_EQ(wizard->put_isLoop(VARIANT_TRUE), S_OK);
    ASSERT_EQ(wizard->Apply(), S_OK);

    ASSERT_EQ(project_->Save(Bstr(output.Path()).get()), S_OK);
    ASSERT_EQ(wizard->Close(), S_OK);
    // Every intermediate file is gone.
    EXPECT_TRUE(temp.Entries().empty()) << testing::PrintToString(temp.Entries());
    // The menus have the titles' shape (4:3: the clips are 4:3, so the disc
    // is), in the information file as in their stream.
    const auto attributes = test::ReadTitlesetVideoAttributes(output.File("VIDEO_TS/VTS_01_0.IFO"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->first.aspect, 0);
    EXPECT_EQ(attributes->second.aspect, 0);

    TempFolder work;
    const std::string xml = Unauthor(output.File("VIDEO_TS"), work);
    ASSERT_FALSE(xml.empty());
    SCOPED_TRACE(xml);

    // First play goes to the titleset's menu.
    const std::vector<std::string> vmgm = Elements(xml, "vmgm");
    ASSERT_EQ(vmgm.size(), 1u);
    EXPECT_NE(vmgm[0].find("jump titleset 1 menu"), std::string::npos);

    const std::vector<std::string> titlesets = Elements(xml, "titleset");
    ASSERT_EQ(titlesets.size(), 1u);
    const std::vector<std::string> menus = Elements(titlesets[0], "menus");
    ASSERT_EQ(menus.size(), 1u);
    // The menu pages (dvdauthor adds a program chain of its own behind them).
    std::vector<std::string> pages;
    for (const std::string& pgc : Elements(menus[0], "pgc")) {
        if (pgc.find("pause=\"inf\"") != std::string::npos) {
            pages.push_back(pgc);
        }
    }
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Count(pages[0], "<button name="), 9u);
    EXPECT_EQ(Count(pages[1], "<button name="), 2u);
    for (int t = 1; t <= 8; ++t) {
        EXPECT_NE(pages[0].find("jump title " + std::to_string(t)), std::string::npos) << t;
    }
    EXPECT_NE(pages[0].find("jump pgc 2"), std::string::npos);
    EXPECT_NE(pages[1].find("jump title 9"), std::string::npos);
    EXPECT_NE(pages[1].find("jump pgc 1"), std::string::npos);
    // Each page carries its button overlay as a subpicture stream.
    for (const char* vob : {"vob_01m_001.vob", "vob_01m_002.vob"}) {
        bool overlay = false;
        for (const test::StreamInfo& stream : test::ProbeMedia(work.File(vob)).streams) {
            overlay = overlay || stream.type == AVMEDIA_TYPE_SUBTITLE;
        }
        EXPECT_TRUE(overlay) << vob;
    }

    // The titles chain and the last one loops back to the first.
    const std::vector<std::string> titles = Elements(titlesets[0], "titles");
    ASSERT_EQ(titles.size(), 1u);
    const std::vector<std::string> programs = Elements(titles[0], "pgc");
    ASSERT_EQ(programs.size(), 9u);
    for (int t = 0; t < 9; ++t) {
        const std::string next = "jump title " + std::to_string(t < 8 ? t + 2 : 1);
        EXPECT_NE(programs[t].find(next), std::string::npos) << "title " << t + 1;
    }
}

TEST_F(WholeDiscTest, TitlesReturnToTheMenuWhenTheWizardSaysSo) {
    TempFolder output;
    AddTitles(2);
    ComPtr<IWizardDVDSimpleTextMenu> wizard = Wizard<IWizardDVDSimpleTextMenu>(1);
    ASSERT_EQ(wizard->put_isReturnToMenuAfterTitle(VARIANT_TRUE), S_OK);
    ASSERT_EQ(wizard->Apply(), S_OK);
    ASSERT_EQ(project_->Save(Bstr(output.Path()).get()), S_OK);
    ASSERT_EQ(wizard->Close(), S_OK);
    EXPECT_TRUE(temp_.Entries().empty()) << testing::PrintToString(temp_.Entries());

    TempFolder work;
    const std::string xml = Unauthor(output.File("VIDEO_TS"), work);
    ASSERT_FALSE(xml.empty());
    SCOPED_TRACE(xml);
    const std::vector<std::string> titles = Elements(xml, "titles");
    ASSERT_EQ(titles.size(), 1u);
    const std::vector<std::string> programs = Elements(titles[0], "pgc");
    ASSERT_EQ(programs.size(), 2u);
    for (const std::string& program : programs) {
        EXPECT_NE(program.find("call menu"), std::string::npos);
    }
}

TEST_F(WholeDiscTest, MenuLessDiscStartsWithTheFirstTitle) {
    TempFolder output;
    AddTitles(1, true);
    ComPtr<IWizardDVDWithoutMenu> wizard = Wizard<IWizardDVDWithoutMenu>(0);
    ASSERT_EQ(wizard->Apply(), S_OK);
    ASSERT_EQ(project_->Save(Bstr(output.Path()).get()), S_OK);
    ASSERT_EQ(wizard->Close(), S_OK);

    TempFolder work;
    const std::string xml = Unauthor(output.File("VIDEO_TS"), work);
    ASSERT_FALSE(xml.empty());
    SCOPED_TRACE(xml);
    const std::vector<std::string> vmgm = Elements(xml, "vmgm");
    ASSERT_EQ(vmgm.size(), 1u);
    EXPECT_NE(vmgm[0].find("jump title 1"), std::string::npos);
    EXPECT_EQ(Count(xml, "<button"), 0u);
}

// A page drawn without highlight pictures (another highlight style) still
// gets working buttons, only without visible highlights.
TEST_F(WholeDiscTest, ButtonsWorkInOtherHighlightStylesToo) {
    TempFolder output;
    AddTitles(2);
    ComPtr<IWizardDVDSimpleTextMenu> wizard = Wizard<IWizardDVDSimpleTextMenu>(1);
    ASSERT_EQ(wizard->put_BorderGeometry(2), S_OK);
    ASSERT_EQ(wizard->Apply(), S_OK);
    ASSERT_EQ(project_->Save(Bstr(output.Path()).get()), S_OK);
    ASSERT_EQ(wizard->Close(), S_OK);
    EXPECT_TRUE(temp_.Entries().empty()) << testing::PrintToString(temp_.Entries());

    TempFolder work;
    const std::string xml = Unauthor(output.File("VIDEO_TS"), work);
    ASSERT_FALSE(xml.empty());
    SCOPED_TRACE(xml);
    EXPECT_EQ(Count(xml, "<button name="), 2u);
    EXPECT_NE(xml.find("jump title 1 chapter 1"), std::string::npos);
    EXPECT_NE(xml.find("jump title 2 chapter 1"), std::string::npos);
}

} // namespace
} // namespace morvane::authoring::menus
