/*
 * Runs DownloadWindowCore against a local test server with a recording view. It checks the
 * progress fill and text shown, how Cancel acts during and outside a download, and that nothing is
 * fetched without both an address and a file. The view's ProcessPendingEvents is where a click
 * lands in the middle of a download, through onEvents.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shell/net/download_window_core.h"
#include "tests/shell/net/test_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace morvane::shell::net;
using morvane::shell::net::test::Reply;
using morvane::shell::net::test::TestServer;
using morvane::test::ReadFile;
using morvane::test::TempFolder;

// The window as the core sees it: what it was shown, and a click that may
// happen while it processes its events.
struct RecordingView : DownloadView {
    // Every ShowProgress call as a (fill width, text) pair, in order.
    std::vector<std::pair<int, std::string>> shown;
    int pumped = 0;
    std::function<void()> onEvents;

    void ShowProgress(int fillWidth, const std::string& text) override {
        shown.emplace_back(fillWidth, text);
    }
    void ProcessPendingEvents() override {
        ++pumped;
        if (onEvents)
            onEvents();
    }
};

class DownloadWindow : public ::testing::Test {
protected:
    // no_proxy keeps a proxy set in the environment from being used for the local server.
    void SetUp() override { ::setenv("no_proxy", "127.0.0.1", 1); }
    TempFolder folder;
    TestServer server;
};

TEST_F(DownloadWindow, ShowsProgressOnlyWhileTheLengthIsKnown) {
    const std::string body(4096, 'x');
    server.Serve("/known", {200, body});
    Reply unknown{200, body};
    unknown.announceLength = false;
    server.Serve("/unknown", unknown);
    struct Case {
        const char* path;
        std::vector<std::pair<int, std::string>> shown;
    };
    // The 4096 bytes arrive in blocks of 1023, 2046, 3069, 4092 and 4096 bytes. The fill is
    // received × 333 / 4096, truncated: 83, 166, 249, 332, 333. The text shows whole KB: 0 to 4.
    const Case cases[] = {
        {"/known",
         {{83, "0 KB of 4 KB"},
          {166, "1 KB of 4 KB"},
          {249, "2 KB of 4 KB"},
          {332, "3 KB of 4 KB"},
          {333, "4 KB of 4 KB"}}},
        // Fill and text stay as they were.
        {"/unknown", {}},
    };
    for (const auto& c : cases) {
        DownloadWindowCore window(server.Address(c.path), folder.File("setup.sh"));
        RecordingView view;

        EXPECT_EQ(window.Download(view), DownloadWindowResult::Ok) << window.LastError();

        EXPECT_EQ(view.shown, c.shown) << c.path;
        // Five pumps for five blocks, whether or not a length is announced.
        EXPECT_EQ(view.pumped, 5) << c.path; // once per block either way
        EXPECT_EQ(ReadFile(folder.File("setup.sh")), body);
        EXPECT_FALSE(window.Busy());
    }
}

TEST_F(DownloadWindow, CancelStopsARunningDownloadAndClosesAnIdleWindow) {
    server.Serve("/big", {200, std::string(100000, 'x')});
    DownloadWindowCore window(server.Address("/big"), folder.File("big.bin"));
    RecordingView view;
    std::vector<bool> closesNow;
    // The click comes at the first event pump. Cancel returns false while busy, so the window
    // stays open while the download stops.
    view.onEvents = [&] { closesNow.push_back(window.Cancel()); };

    EXPECT_EQ(window.Download(view), DownloadWindowResult::Cancel);

    EXPECT_EQ(closesNow, std::vector<bool>{false}); // the window waited for the download
    EXPECT_EQ(view.pumped, 1);
    // No partial file is left in the folder.
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_TRUE(window.Cancel()); // idle again: "Cancel" closes
}

TEST_F(DownloadWindow, WithoutAnAddressOrAFileNothingIsDownloaded) {
    server.Serve("/file", {200, "data"});
    const std::pair<std::string, std::string> cases[] = {
        {"", folder.File("file")},
        {server.Address("/file"), ""},
    };
    for (const auto& [address, file] : cases) {
        DownloadWindowCore window(address, file);
        RecordingView view;
        // With nothing running, Cancel returns true, meaning the window closes.
        EXPECT_TRUE(window.Cancel()); // before "Download and install"
        EXPECT_EQ(window.Download(view), DownloadWindowResult::Cancel);
        EXPECT_EQ(view.pumped, 0);
    }
    // Neither case sent a request to the server.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
