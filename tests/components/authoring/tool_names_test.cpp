#include "components/authoring/tool_names.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace morvane::authoring {
namespace {

namespace fs = std::filesystem;
using morvane::test::TempFolder;

TEST(ToolNames, PathsAScriptCanCarryStayAsTheyAre) {
    TempFolder work("work & \"more\" \xC3\xA9");
    const std::string out = "/out/two\nlines\tand tab";
    ToolNames names(work.Path(), {out, work / "movie_0.mpg"});
    ASSERT_TRUE(names.Ok());
    EXPECT_EQ(names.For(out), out);
    EXPECT_EQ(names.For(work / "movie_0.mpg"), work / "movie_0.mpg");
    EXPECT_EQ(names.WorkingFolder(), "");
    EXPECT_EQ(names.OnCommandLine("rel/script.xml"), "rel/script.xml");
    EXPECT_TRUE(work.Entries().empty());
}

// One path the script cannot carry (not UTF-8, or a control character) puts
// the tool into the working folder: files there go by their own names, the
// others by links of ours, which go again with the names.
TEST(ToolNames, OtherPathsGoThroughLinksInTheWorkingFolder) {
    for (const char* odd : {"disc \xFF", "disc\x01"}) {
        TempFolder root;
        const std::string work = root / "work";
        const std::string out = root / odd;
        fs::create_directories(work);
        fs::create_directories(out);
        {
            ToolNames names(work, {out, work + "/movie_0.mpg", work + "/menu_0.mpg"});
            ASSERT_TRUE(names.Ok()) << names.Error();
            EXPECT_EQ(names.WorkingFolder(), work);
            EXPECT_EQ(names.For(work + "/movie_0.mpg"), "movie_0.mpg");
            EXPECT_EQ(names.For(work + "/menu_0.mpg"), "menu_0.mpg");
            EXPECT_EQ(names.For(out), "zem_link_0");
            EXPECT_EQ(fs::read_symlink(work + "/zem_link_0").string(), out);
        }
        EXPECT_TRUE(fs::is_empty(work));
    }
}

TEST(ToolNames, AFileOfTheUserNamedLikeALinkIsNeverRemoved) {
    TempFolder root;
    const std::string work = root / "work \xFF";
    fs::create_directories(work);
    std::ofstream(work + "/zem_link_0") << "the user's";
    ToolNames names(work, {root / "elsewhere/picture.png"});
    EXPECT_FALSE(names.Ok());
    EXPECT_EQ(morvane::test::ReadFile(work + "/zem_link_0"), "the user's");
}

} // namespace
} // namespace morvane::authoring
