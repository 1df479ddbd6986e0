// How folders arrive: the command-line rules, dropped files, and the loading
// rules of the main window against the real DVD folder fixture.
#include <fstream>

#include "burner/command_line.h"
#include "burner/texts.h"
#include "tests/burner/burner_fixture.h"

namespace morvane::burner {
namespace {

using testing::BurnerFixture;

// Parsing tries the arguments in order as folders until the callback accepts one. Only arguments
// after the accepted one count as flags, and the match is case-sensitive, so FROMAPP is ignored.
// For example, with {"autostart","/dvd","fromapp"}, "autostart" is tried and rejected, /dvd is
// accepted, and only fromapp is set. showError is set only when candidates were tried and all were
// rejected.
TEST(CommandLineRulesTest, FlagsAreLookedForOnlyAfterTheAcceptedFolder) {
    struct Case {
        std::vector<std::string> args;
        std::string acceptedFolder; // the candidate that LOAD accepts
        BurnerCommandLine expected;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {{"/dvd", "fromapp", "autostart"}, "/dvd", {true, true, true, false}, {"/dvd"}},
        {{"/dvd", "fromapp"}, "/dvd", {true, true, false, false}, {"/dvd"}},
        {{"/dvd", "autostart"}, "/dvd", {true, false, true, false}, {"/dvd"}},
        {{"autostart", "/dvd", "fromapp"},
         "/dvd",
         {true, true, false, false},
         {"autostart", "/dvd"}},
        {{"/bad", "/dvd", "FROMAPP", "fromapp"},
         "/dvd",
         {true, true, false, false},
         {"/bad", "/dvd"}},
        {{"/bad", "/worse"}, "/dvd", {false, false, false, true}, {"/bad", "/worse"}},
        {{}, "/dvd", {false, false, false, false}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> tried;
        BurnerCommandLine line = ParseCommandLine(c.args, [&](const std::string& folder) {
            tried.push_back(folder);
            return folder == c.acceptedFolder;
        });
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(line.accepted, c.expected.accepted);
        EXPECT_EQ(line.fromApp, c.expected.fromApp);
        EXPECT_EQ(line.autostart, c.expected.autostart);
        EXPECT_EQ(line.showError, c.expected.showError);
        EXPECT_EQ(tried, c.tried);
    }
}

// An existing file stands for its directory, written with a trailing "/". A directory or a path
// that does not exist comes back unchanged.
TEST(CommandLineRulesTest, AFileStandsForItsFolder) {
    morvane::testing::TempDir tmp;
    std::ofstream(tmp.File("VIDEO_TS.IFO")) << "x";
    EXPECT_EQ(CandidateFolder(tmp.File("VIDEO_TS.IFO")), tmp.Path() + "/");
    EXPECT_EQ(CandidateFolder(tmp.Path()), tmp.Path());
    EXPECT_EQ(CandidateFolder(tmp.File("missing")), tmp.File("missing"));
}

class FolderArrivalTest : public BurnerFixture {
protected:
    void SetUp() override {
        BurnerFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start({burnengine::DeviceScript{}}, false));
    }
};

TEST_F(FolderArrivalTest, ConverterCommandLineLoadsTheFolderAboveVideoTs) {
    // The converter passes the folder above VIDEO_TS. The view shows its VIDEO_TS, and the size
    // shown is nonzero, so the folder was really loaded.
    main_->ReadCommandLine({dvd_, "fromapp", "autostart"});
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS");
    EXPECT_TRUE(main_->FromApp());
    EXPECT_TRUE(main_->Autostart());
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_NE(view_.size.text, "0.00 Mb");
}

TEST_F(FolderArrivalTest, FirstArgumentNotADvdFolderButSecondIs) {
    // "fromapp" comes before the accepted folder and is tried as a folder, so it does not count as
    // a flag. autostart comes after the folder and does count.
    main_->ReadCommandLine({"fromapp", dvd_ + "/VIDEO_TS", "autostart"});
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS");
    EXPECT_FALSE(main_->FromApp());
    EXPECT_TRUE(main_->Autostart());
}

TEST_F(FolderArrivalTest, FileInsideVideoTsLoadsThatFolder) {
    // The trailing "/" comes from mapping the file to its folder, as CandidateFolder does.
    main_->ReadCommandLine({dvd_ + "/VIDEO_TS/VIDEO_TS.IFO"});
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS/");
    EXPECT_EQ(main_->Image().GetFileLayout().VideoTsFolder(), dvd_ + "/VIDEO_TS/");
}

TEST_F(FolderArrivalTest, NoUsableArgumentSaysItIsNoDvdFolder) {
    main_->ReadCommandLine({tmp_.Path(), "fromapp"});
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{shell::Text(texts::kNotADvdFolder)});
    EXPECT_FALSE(main_->FromApp());
    // An empty command line tries nothing, so no second message is added.
    main_->ReadCommandLine({});
    EXPECT_EQ(view_.messages.size(), 1u);
}

TEST_F(FolderArrivalTest, FailedLoadKeepsTheFieldButEmptiesTheImage) {
    ASSERT_TRUE(main_->LoadDvdFolder(dvd_, false));
    ASSERT_NE(view_.size.text, "0.00 Mb");
    // The failed load leaves the folder field showing the previous text, but the loaded image is
    // emptied. Its size drops to 0, so the view shows 0.00 Mb and an empty fill bar.
    EXPECT_FALSE(main_->LoadDvdFolder(tmp_.Path(), true));
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS");
    EXPECT_EQ(main_->Image().GetImageSizeBytes(), 0.0);
    EXPECT_EQ(view_.size.text, "0.00 Mb");
    EXPECT_EQ(view_.size.fillWidth, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{shell::Text(texts::kNotADvdFolder)});
}

TEST_F(FolderArrivalTest, DropTakesTheFirstDvdFolder) {
    // The temp directory is rejected and the file inside VIDEO_TS is accepted, so its folder is
    // loaded with a trailing "/". The later dvd_ entry is not loaded.
    main_->DropFiles({tmp_.Path(), dvd_ + "/VIDEO_TS/VTS_01_0.IFO", dvd_});
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS/");
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_GE(view_.processed, 2);
    main_->DropFiles({tmp_.Path()});
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{shell::Text(texts::kNotADvdFolder)});
}

TEST_F(FolderArrivalTest, BrowseRemembersTheChosenFolder) {
    // With nothing chosen yet, the start folder is the field's text. After a choice, the chosen
    // folder, not its VIDEO_TS, wins over field text that is not an existing directory. An
    // existing directory in the field still wins over the choice.
    view_.folder = "not a folder";
    EXPECT_EQ(main_->BrowseStartFolder(), "not a folder");
    main_->BrowseChosen(dvd_);
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS");
    view_.folder = "typed";
    EXPECT_EQ(main_->BrowseStartFolder(), dvd_);
    view_.folder = tmp_.Path();
    EXPECT_EQ(main_->BrowseStartFolder(), tmp_.Path());
}

// Paths of any length arrive whole, also where a cut at 260 bytes would fall
// inside a character.
TEST_F(FolderArrivalTest, LongPathsArriveWhole) {
    std::string base = tmp_.Path() + "/";
    // The second component is 100 é characters, each two bytes in UTF-8, starting at offset
    // base.size()+firstLength+1. Bumping firstLength by one when 260 minus that offset is even
    // makes byte 259 fall on an even offset, which is a lead byte. For example, with
    // base.size()=20 the offset is 171, and 259-171=88 is even.
    size_t firstLength = 150;
    if ((260 - (base.size() + firstLength + 1)) % 2 == 0)
        ++firstLength;
    std::string second;
    for (int i = 0; i < 100; ++i)
        second += "\u00e9";
    std::string folder = base + std::string(firstLength, 'd') + "/" + second;
    ASSERT_GT(folder.size(), 300u);
    // A UTF-8 lead byte of a two-byte sequence has its top two bits set, so masking with 0xC0
    // gives 0xC0 there.
    ASSERT_EQ(static_cast<unsigned char>(folder[259]) & 0xC0, 0xC0u) << "a character starts at 259";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(dvd_ + "/VIDEO_TS", folder + "/VIDEO_TS");

    main_->DropFiles({folder});
    EXPECT_EQ(view_.folder, folder + "/VIDEO_TS");
    EXPECT_TRUE(view_.messages.empty());

    view_.folder.clear();
    // The same long path also arrives whole through the command-line route, where a file inside
    // VIDEO_TS is mapped to its folder.
    main_->ReadCommandLine({folder + "/VIDEO_TS/VIDEO_TS.IFO", "fromapp"});
    EXPECT_EQ(view_.folder, folder + "/VIDEO_TS/");
    EXPECT_TRUE(main_->FromApp());
    EXPECT_TRUE(view_.messages.empty());
}

} // namespace
} // namespace morvane::burner
