/*
 * Tests the shell folder helpers against a temporary HOME and XDG config folder. The default
 * output folder is made under home. The documents folder is chosen from the environment, then from
 * user-dirs.dirs, then from a fallback. The installation folders are derived from where the
 * running program lies.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "shell/folders.h"
#include "tests/shell/shell_test_support.h"

namespace fs = std::filesystem;
using namespace morvane::shell;

namespace {

class Folders : public ::testing::Test {
protected:
    // XDG_DOCUMENTS_DIR is cleared so that a value from outside the test cannot decide the
    // documents cases.
    void SetUp() override {
        home_ = temp_.Path() + "/home";
        fs::create_directories(home_);
        env_.Set("HOME", home_);
        env_.Set("XDG_CONFIG_HOME", home_ + "/.config");
        env_.Set("XDG_DOCUMENTS_DIR", std::nullopt);
    }

    // The file is written under the XDG_CONFIG_HOME set above, where the documents lookup reads
    // it.
    void WriteUserDirs(const std::string& text) {
        fs::create_directories(home_ + "/.config");
        std::ofstream(home_ + "/.config/user-dirs.dirs") << text;
    }

    test::TempDir temp_;
    test::ScopedEnv env_;
    std::string home_;
};

TEST_F(Folders, DefaultOutputFolderIsMadeInTheHomeFolder) {
    EXPECT_EQ(DefaultOutputFolder(), home_ + "/Morvane/");
    EXPECT_TRUE(fs::is_directory(home_ + "/Morvane"));
    // Asking again finds it there.
    EXPECT_EQ(DefaultOutputFolder(), home_ + "/Morvane/");
}

TEST_F(Folders, DefaultOutputFolderFallsBackToTheHomeFolder) {
    std::ofstream(home_ + "/Morvane") << "a file in the way";
    // A regular file named Morvane blocks the folder, so the result falls back to home with a
    // trailing slash, and the file is left as it was.
    EXPECT_EQ(DefaultOutputFolder(), home_ + "/");
    EXPECT_TRUE(fs::is_regular_file(home_ + "/Morvane"));
}

TEST_F(Folders, DocumentsFolderFollowsTheUsersDirectories) {
    struct Case {
        const char* what;
        std::optional<std::string> env;
        std::optional<std::string> userDirs;
        std::string expected;
    };
    // A trailing slash from the environment is dropped. The environment beats the file. $HOME in
    // the file expands to home_. An unquoted value, or a file without the variable, falls back to
    // home/Documents.
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, home_ + "/Documents"},
        {"environment", "/data/docs/", std::nullopt, "/data/docs"},
        {"environment wins", "/data/docs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/data/docs"},
        {"file, under home", std::nullopt,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home_ + "/Dokumente"},
        {"file, absolute", std::nullopt, "XDG_DOCUMENTS_DIR=\"/srv/My Docs\"\n", "/srv/My Docs"},
        {"file, malformed", std::nullopt, "XDG_DOCUMENTS_DIR=Dokumente\n", home_ + "/Documents"},
        {"file, other variable only", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         home_ + "/Documents"},
    };
    for (const auto& c : cases) {
        test::ScopedEnv local;
        local.Set("XDG_DOCUMENTS_DIR", c.env);
        // Removed on each pass so a file written for one case does not decide the next.
        fs::remove(home_ + "/.config/user-dirs.dirs");
        if (c.userDirs)
            WriteUserDirs(*c.userDirs);
        EXPECT_EQ(DocumentsFolder(), c.expected) << c.what;
    }
}

TEST_F(Folders, InstallationFoldersAreFoundFromTheProgram) {
    // The prefix is the parent of the folder holding this test binary; every installation folder
    // is expected under prefix/share.
    const fs::path prefix = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    EXPECT_EQ(CommonProgramFilesFolder(), (prefix / "share").string());
    EXPECT_EQ(DataFolder(), (prefix / "share" / "morvane").string() + "/");
    EXPECT_EQ(ProfilesFolder(), (prefix / "share" / "morvane" / "Profiles").string() + "/");
    EXPECT_EQ(ChimePath(), (prefix / "share" / "Morvane" / "chimes.wav").string());
}

} // namespace
