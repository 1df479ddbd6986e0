// The navigation of whole discs as players meet it through libdvdnav: the
// remote's TITLE and MENU keys, and the check a build makes of its disc
// before it counts as done.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include <dvdnav/dvdnav.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/components/authoring/save_fixture.h"

namespace morvane::authoring {
namespace {

using test::VobrixSaveTest;
namespace fs = std::filesystem;

// A player on libdvdnav that writes down what it sees, for the assertions
// and for the test's output.
class Remote {
public:
    explicit Remote(const std::string& folder) {
        if (dvdnav_open(&nav_, folder.c_str()) != DVDNAV_STATUS_OK)
            nav_ = nullptr;
    }
    ~Remote() {
        if (nav_)
            dvdnav_close(nav_);
    }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    bool Opened() const { return nav_ != nullptr; }

    // Plays until a cell begins and something is shown: "menu N" (the
    // program chain of the titleset's menus), "title N chapter C at B" (B
    // the block within the title), "stop", or "nothing".
    std::string Settle() {
        std::vector<uint8_t> block(DVD_VIDEO_LB_LEN);
        bool moved = false;
        for (int n = 0; n < 20000; ++n) {
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(nav_, block.data(), &event, &length) != DVDNAV_STATUS_OK)
                return Note("read error");
            if (event == DVDNAV_CELL_CHANGE)
                moved = true;
            else if (event == DVDNAV_STILL_FRAME && !dvdnav_is_domain_vtsm(nav_))
                dvdnav_still_skip(nav_);
            else if (event == DVDNAV_WAIT)
                dvdnav_wait_skip(nav_);
            else if (event == DVDNAV_STOP)
                return Note("stop");
            if (moved && (event == DVDNAV_BLOCK_OK || event == DVDNAV_STILL_FRAME) &&
                (dvdnav_is_domain_vts(nav_) || dvdnav_is_domain_vtsm(nav_)))
                return Note(Here());
        }
        return Note("nothing");
    }

    // The TITLE or MENU key: "refused" or where it leads.
    std::string Key(DVDMenuID_t menu, const char* name) {
        trace_ += std::string(name) + " key: ";
        if (dvdnav_menu_call(nav_, menu) != DVDNAV_STATUS_OK)
            return Note(std::string("refused (") + dvdnav_err_to_string(nav_) + ")");
        return Settle();
    }

    std::string Play(int title) {
        trace_ += "play title " + std::to_string(title) + ": ";
        if (dvdnav_title_play(nav_, title) != DVDNAV_STATUS_OK)
            return Note("refused");
        return Settle();
    }

    // Reads on within the title shown, so that a restart is seen as one.
    void Watch(int blocks) {
        std::vector<uint8_t> block(DVD_VIDEO_LB_LEN);
        for (int n = 0; n < blocks; ++n) {
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(nav_, block.data(), &event, &length) != DVDNAV_STATUS_OK)
                return;
        }
        trace_ += "(" + std::to_string(blocks) + " blocks later: " + Here() + ") ";
    }

    const std::string& Trace() const { return trace_; }

private:
    std::string Here() {
        int32_t title = 0, part = 0;
        if (dvdnav_is_domain_vtsm(nav_)) {
            int32_t pgc = 0, program = 0;
            dvdnav_current_title_program(nav_, &title, &pgc, &program);
            return "menu " + std::to_string(pgc);
        }
        dvdnav_current_title_info(nav_, &title, &part);
        uint32_t position = 0, length = 0;
        dvdnav_get_position(nav_, &position, &length);
        return "title " + std::to_string(title) + " chapter " + std::to_string(part) + " at " +
               std::to_string(position);
    }
    std::string Note(const std::string& what) {
        trace_ += what + "; ";
        return what;
    }

    dvdnav_t* nav_ = nullptr;
    std::string trace_;
};

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The remote's TITLE key works on every disc: on a disc with menus TITLE and
// MENU both show the first page, from a title or from a menu; on a disc of
// one title TITLE starts that title again (MENU has no menu to show there).
class TitleKeyTest : public VobrixSaveTest, public ::testing::WithParamInterface<int> {};

TEST_P(TitleKeyTest, TitleAndMenuKeys) {
    const int titles = GetParam();
    AddCopies(titles, 1.0);
    ApplyWizard(titles == 1 ? 0 : 1);
    const std::string out = root / "out";
    ASSERT_EQ(Save(out), S_OK) << lastError;

    Remote remote(out);
    ASSERT_TRUE(remote.Opened());
    if (titles == 1) {
        // "at 1": the title's first block has been read.
        EXPECT_EQ(remote.Settle(), "title 1 chapter 1 at 1");
        remote.Watch(60);
        EXPECT_EQ(remote.Key(DVD_MENU_Title, "TITLE"), "title 1 chapter 1 at 1");
        EXPECT_TRUE(StartsWith(remote.Key(DVD_MENU_Root, "MENU"), "refused"));
    } else {
        EXPECT_EQ(remote.Settle(), "menu 1");
        EXPECT_EQ(remote.Key(DVD_MENU_Title, "TITLE"), "menu 1");
        EXPECT_TRUE(StartsWith(remote.Play(titles), "title " + std::to_string(titles)));
        EXPECT_EQ(remote.Key(DVD_MENU_Title, "TITLE"), "menu 1");
        EXPECT_TRUE(StartsWith(remote.Play(2), "title 2"));
        EXPECT_EQ(remote.Key(DVD_MENU_Root, "MENU"), "menu 1");
        EXPECT_EQ(remote.Key(DVD_MENU_Title, "TITLE"), "menu 1");
    }
    std::cout << "libdvdnav, " << titles << " title(s): " << remote.Trace() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Discs, TitleKeyTest, ::testing::Values(1, 3, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_titles";
                         });

// The build plays its disc before it reports it made, and says so.
TEST_F(VobrixSaveTest, NineTitlesPassTheDiscCheck) {
    AddCopies(9, 1.0);
    ApplyWizard(1);
    const std::string out = root / "out";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Save(out), S_OK) << lastError;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // 8 titles and "next >" on page 1, the ninth and "< back" on page 2.
    const std::string line =
        "Disc check: 9 titles, 2 menu pages, 11 buttons: all lead where they should";
    EXPECT_EQ(lastError, line);
    const std::string log = LogText();
    const size_t at = log.find(line + " (");
    ASSERT_NE(at, std::string::npos) << log;
    // For the record: the check's share of the whole build.
    std::cout << log.substr(at, log.find('\r', at) - at) << "; the whole build took "
              << took.count() << " s\n";
}

// A disc whose navigation differs from the project's: dvdauthor is given an
// altered script (a wrapper on PATH changes one command before running it).
struct BrokenCase {
    const char* name;
    const char* from; // sed expressions on the script's text
    const char* to;
    const char* fault;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenDiscTest : public VobrixSaveTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    void TearDown() override {
        if (!savedPath_.empty())
            ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("ALTER_FROM");
        ::unsetenv("ALTER_TO");
        VobrixSaveTest::TearDown();
    }
    void AlterScript(const std::string& from, const std::string& to) {
        const std::string tools = root / "altering";
        fs::create_directories(tools);
        const std::string wrapper = tools + "/dvdauthor";
        std::ofstream(wrapper)
            << "#!/bin/sh\n"
               "# dvdauthor -x SCRIPT, with one command of the script changed first\n"
               "iconv -f UTF-16LE -t UTF-8 \"$2\" | sed \"s/$ALTER_FROM/$ALTER_TO/\" |\n"
               "  iconv -f UTF-8 -t UTF-16LE > \"$2.altered\" && mv \"$2.altered\" \"$2\" &&\n"
               "  exec /usr/bin/dvdauthor \"$@\"\n"
               "exit 1\n";
        ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        ::setenv("PATH", (tools + ":" + savedPath_).c_str(), 1);
        ::setenv("ALTER_FROM", from.c_str(), 1);
        ::setenv("ALTER_TO", to.c_str(), 1);
    }

private:
    std::string savedPath_;
};

TEST_P(BrokenDiscTest, FailsTheBuildWithTheFault) {
    const BrokenCase& c = GetParam();
    AddCopies(3, 1.0);
    ApplyWizard(1);
    AlterScript(c.from, c.to);
    const std::string out = root / "out";
    EXPECT_EQ(Save(out), S_FALSE);
    EXPECT_EQ(lastError, std::string("Disc check failed: ") + c.fault);
    const std::string log = LogText();
    EXPECT_NE(log.find(std::string("Disc check failed: ") + c.fault + " ("), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Out Save = S_OK"), std::string::npos);
    // No disc is left to pass for a good one.
    EXPECT_FALSE(fs::exists(out + "/VIDEO_TS/VIDEO_TS.IFO"));
    EXPECT_FALSE(test::HasIntermediateFiles(temp));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDiscTest,
    ::testing::Values(
        BrokenCase{"button_to_the_wrong_title", "jump title 2 chapter 1", "jump title 3 chapter 1",
                   "button 2 of menu page 1 leads to title 3 instead of title 2"},
        BrokenCase{"title_going_on_to_the_wrong_title", "<post>jump title 2;",
                   "<post>jump title 3;", "title 1 goes on to title 3 instead of title 2"},
        BrokenCase{"title_menu_to_a_title", "<pre>jump titleset 1 menu;", "<pre>jump title 2;",
                   "the TITLE key leads to title 2 instead of menu page 1"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::authoring
