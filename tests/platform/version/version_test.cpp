#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/version/version.h"

using morvane::version::ReadFileVersion;
namespace fs = std::filesystem;

namespace {

// The marker as a program would hold it, built here at run time so this
// test's own file holds no version.
std::string Marker() {
    std::string m = MORVANE_FILE_VERSION_MARKER;
    return m;
}

class VersionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/morvane-version-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string dir_;
};

TEST(FileVersion, ReadsTheVersionBuiltIntoProgramsAndLibraries) {
    EXPECT_EQ(ReadFileVersion(VERSIONED_LIBRARY), "1,1,1,113");
    EXPECT_EQ(ReadFileVersion(VERSIONED_PROGRAM), "2.0.0.7");
}

TEST(FileVersion, AFileWithoutAVersionShowsZeros) {
    // The reader's own code does not count as a version.
    EXPECT_EQ(ReadFileVersion(PLAIN_PROGRAM), "0.0.0.0");
    EXPECT_EQ(ReadFileVersion("/nonexistent/file"), "0.0.0.0");
    EXPECT_EQ(ReadFileVersion("/tmp"), "0.0.0.0");
    EXPECT_EQ(ReadFileVersion(""), "0.0.0.0");
}

TEST_F(VersionFiles, OnlyAWellFormedVersionCounts) {
    const std::string m = Marker();
    struct Case {
        const char* name;
        std::string bytes;
        const char* version;
    };
    const std::string padding(70000, '\x90'); // past any page or buffer size
    const Case cases[] = {
        {"empty", "", "0.0.0.0"},
        {"plain", m + "1.2.3.4" + '\0', "1.2.3.4"},
        {"far", padding + m + "9.8.7.6" + '\0' + padding, "9.8.7.6"},
        {"marker-at-end", padding + m, "0.0.0.0"},
        {"unterminated", padding + m + "1.2.3.4", "0.0.0.0"},
        {"empty-text", m + '\0', "0.0.0.0"},
        {"too-long", m + std::string(200, '1') + '\0', "0.0.0.0"},
        {"binary-text", m + "1.2\x01" + '\0', "0.0.0.0"},
        // A broken marker before a good one: the good one is found.
        {"second", m + "\x02\x03" + '\0' + padding + m + "3.3.3.3" + '\0', "3.3.3.3"},
        {"truncated-marker", m.substr(0, m.size() - 1) + "1.2.3.4" + '\0', "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFileVersion(Write(c.name, c.bytes)), c.version) << c.name;
}

TEST(FileVersion, TheRunningProgramReadsItsOwnVersion) {
    // This test program has no version of its own.
    EXPECT_EQ(morvane::version::ProgramVersion(), "0.0.0.0");
}

} // namespace
