// The desktop entries of the two window programs: neither claims folders
// (a file manager would start it for every folder the user opens), and each
// still takes what "Open with" hands it on its command line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace morvane::burner::gui::test {
namespace {

struct EntryCase {
    const char* name;
    const char* file; // in the source tree, installed as it is
    const char* exec; // the expected Exec line
};

// The value of KEY in the [Desktop Entry] group of TEXT ("" when absent).
std::string Value(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    bool inEntry = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

class DesktopEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntryTest, ClaimsNoFolderAndTakesWhatItIsOpenedWith) {
    const std::string path = std::string(MORVANE_SOURCE_DIR) + "/" + GetParam().file;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();

    ASSERT_EQ(Value(text.str(), "Type"), "Application");
    EXPECT_EQ(Value(text.str(), "Exec"), GetParam().exec);
    EXPECT_EQ(Value(text.str(), "MimeType").find("inode/"), std::string::npos);
    EXPECT_EQ(text.str().find("inode/directory"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DesktopEntryTest,
    ::testing::Values(EntryCase{"Torvesk", "burner/gui/torvesk.desktop", "torvesk %f"},
                      EntryCase{"Ambrel", "converter/gui/ambrel.desktop", "ambrel %F"}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morvane::burner::gui::test
