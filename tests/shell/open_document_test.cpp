/*
 * Checks how text is handed to the desktop's opener. The fixture puts a recording xdg-open script
 * first on PATH. Each test calls StartOpener, OpenDocument or OpenLink and then reads back the
 * arguments the script saved. StartOpener returns a handle to wait on, while OpenDocument and
 * OpenLink start the opener in the background, so those tests poll for the record file instead.
 * OpenLink takes its address from the machine registry's links key, and falls back to
 * kMakerHomePage when the name is missing or stored as a number.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "shell/open_document.h"
#include "shell/regedit.h"
#include "tests/platform/registry/test_support.h"
#include "tests/shell/shell_test_support.h"

namespace fs = std::filesystem;
namespace reg = morvane::registry;
using namespace morvane::shell;

namespace {

// The desktop's opener replaced by a script that records its arguments, each
// ended by a zero byte, in a file next to it.
class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = temp_.Path() + "/bin";
        fs::create_directories(bin_);
        log_ = temp_.Path() + "/opened";
        std::ofstream script(bin_ + "/xdg-open");
        // The script writes to a .tmp file and then renames it, so the record file appears only
        // once it is complete; WaitForArguments polls for its existence and would otherwise read a
        // half-written record.
        script << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" << log_ << ".tmp\"\nmv \"" << log_
               << ".tmp\" \"" << log_ << "\"\n";
        script.close();
        // owner_all gives the owner execute permission; without it the script could not be started
        // as the opener.
        fs::permissions(bin_ + "/xdg-open", fs::perms::owner_all);
        // bin_ comes first so this script is found before any installed xdg-open; /usr/bin and
        // /bin keep sh, printf and mv reachable for the script itself.
        env_.Set("PATH", bin_ + ":/usr/bin:/bin");
    }

    std::vector<std::string> RecordedArguments() const {
        std::ifstream in(log_, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> args;
        std::string arg;
        // Each argument ends in a zero byte, so splitting on it yields no trailing empty entry: a
        // record "a\0b\0" gives {"a", "b"}.
        while (std::getline(all, arg, '\0'))
            args.push_back(arg);
        return args;
    }

    // For openers started in the background: waits (a while at most) for
    // the record to appear.
    std::vector<std::string> WaitForArguments() const {
        // 1000 tries of 10 ms bound the wait at about ten seconds; a record still missing after
        // that reads as no arguments at all.
        for (int i = 0; i < 1000 && !fs::exists(log_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return RecordedArguments();
    }

    reg::test::TempRegistry registry_;
    test::TempDir temp_;
    test::ScopedEnv env_;
    std::string bin_;
    std::string log_;
};

TEST_F(Opening, TheTextReachesTheOpenerAsOneArgument) {
    const std::string pwned = temp_.Path() + "/pwned";
    struct Case {
        std::string text;
        std::string argument;
    };
    // Each row pairs the text given with the single argument the opener must receive; text that
    // starts with a dash arrives prefixed with "./". The shell-syntax row must arrive unchanged
    // and, as checked at the end, create no file at pwned.
    const Case cases[] = {
        {"https://www.example.org/page?a=1&b=2", "https://www.example.org/page?a=1&b=2"},
        {"/home/u/My DVD/VIDEO_TS", "/home/u/My DVD/VIDEO_TS"},
        {"x; touch " + pwned + " $(touch " + pwned + ") `touch " + pwned + "`",
         "x; touch " + pwned + " $(touch " + pwned + ") `touch " + pwned + "`"},
        {"--help", "./--help"}, // never an option of the opener
    };
    for (const auto& c : cases) {
        // Removed first so that a case which records nothing cannot pass on the previous case's
        // record.
        fs::remove(log_);
        auto opener = StartOpener(c.text);
        ASSERT_TRUE(opener) << c.text;
        // Wait blocks until the opener exits, so the record is complete when it is read without
        // polling.
        EXPECT_TRUE(opener->Wait().Success()) << c.text;
        EXPECT_EQ(RecordedArguments(), std::vector<std::string>{c.argument}) << c.text;
    }
    EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(Opening, NothingIsStartedForNothingOrWithoutAnOpener) {
    // Empty text starts nothing, even while an opener is on PATH.
    EXPECT_FALSE(StartOpener(""));
    env_.Set("PATH", temp_.Path()); // no opener there
    EXPECT_FALSE(StartOpener("https://www.example.org/"));
    OpenDocument("https://www.example.org/"); // returns quietly
}

TEST_F(Opening, OpenDocumentRunsTheOpenerInTheBackground) {
    OpenDocument("/tmp/some folder");
    EXPECT_EQ(WaitForArguments(), std::vector<std::string>{"/tmp/some folder"});
}

TEST_F(Opening, OpenLinkUsesTheMachineSettingOrTheHomePage) {
    // Nothing has been written under the links key yet in this test, so the home page is used.
    OpenLink("Subscription");
    EXPECT_EQ(WaitForArguments(), std::vector<std::string>{kMakerHomePage});

    fs::remove(log_);
    auto links =
        reg::Key::Open(reg::Root::LocalMachine, kLinksKey, reg::Key::Access::ReadWrite, true);
    ASSERT_TRUE(links);
    // The value name is lower case while OpenLink gets "Subscription", and the lookup still finds
    // it.
    links->SetString("subscription", "https://www.example.org/subscribe");
    OpenLink("Subscription");
    EXPECT_EQ(WaitForArguments(), std::vector<std::string>{"https://www.example.org/subscribe"});

    // A link stored with the wrong type reads as missing: the home page.
    fs::remove(log_);
    links->SetDWord("Converter", 1);
    OpenLink("Converter");
    EXPECT_EQ(WaitForArguments(), std::vector<std::string>{kMakerHomePage});
}

} // namespace
