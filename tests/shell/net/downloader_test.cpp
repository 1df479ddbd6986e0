/*
 * Exercises TDownloader against a local TestServer over HTTP, and over HTTPS with a certificate
 * made for the test where the test is parameterized. The Recorder's callback sees each block's
 * announced total and the running count of bytes received, and it can cancel. TransferOptions
 * carry the trusted CA file, the stall timeout, the size bound and a stop flag. Each failing case
 * checks that the folder holds no leftover file, and that any copy already at the target is kept
 * unchanged.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/net/downloader.h"
#include "tests/shell/net/test_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace morvane::shell::net;
using morvane::shell::net::test::Gate;
using morvane::shell::net::test::Reply;
using morvane::shell::net::test::TestCertificate;
using morvane::shell::net::test::TestServer;
using morvane::test::ReadFile;
using morvane::test::TempFolder;

// Bytes that show any reordering or loss: 0..250 repeated.
std::string Body(size_t size) {
    // 1023 mod 251 is 19, so each block starts at a different point in the pattern, and a dropped
    // or repeated block changes the bytes.
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>(i % 251);
    return body;
}

struct Call {
    int64_t total;
    int64_t received;
};

// Records the callback's calls; cancels after `cancelAfter` calls.
struct Recorder {
    std::vector<Call> calls;
    std::optional<size_t> cancelAfter;
    void* owner = nullptr;
    TDownloader* sender = nullptr;

    // The lambda captures nothing; the Recorder comes back through the owner pointer passed as
    // this. The tests check that owner and sender are the ones given.
    TDownloader Downloader(TransferOptions options = {}) {
        return TDownloader(
            this,
            [](void* owner, TDownloader& sender, int64_t total, bool& cancel, int64_t received) {
                auto* self = static_cast<Recorder*>(owner);
                self->owner = owner;
                self->sender = &sender;
                self->calls.push_back({total, received});
                // Cancels from inside the callback once the call count reaches cancelAfter.
                if (self->cancelAfter && self->calls.size() >= *self->cancelAfter)
                    cancel = true;
            },
            options);
    }
};

class Downloader : public ::testing::Test {
protected:
    // no_proxy keeps an environment proxy from being used for the local server.
    void SetUp() override { ::setenv("no_proxy", "127.0.0.1", 1); }

    std::string Target(const std::string& name = "file.bin") const { return folder.File(name); }

    // The folder holds exactly these names (no part files left behind).
    void ExpectFolderHolds(const std::vector<std::string>& names) const {
        EXPECT_EQ(folder.Entries(), names);
    }

    TempFolder folder;
};

class DownloaderOverScheme : public Downloader, public ::testing::WithParamInterface<bool> {
protected:
    // Plain HTTP, or HTTPS with a certificate the downloader is told to trust.
    std::unique_ptr<TestServer> MakeServer(TransferOptions& options) {
        // The parameter is false for plain HTTP and true for HTTPS.
        if (!GetParam())
            return std::make_unique<TestServer>();
        // Held in a member so the certificate files live as long as the test, since the server and
        // options.caFile refer to them.
        certificates_ = std::make_unique<TempFolder>();
        const TestCertificate certificate = TestCertificate::Make(certificates_->Path());
        options.caFile = certificate.certificateFile;
        return std::make_unique<TestServer>(certificate);
    }

private:
    std::unique_ptr<TempFolder> certificates_;
};

// Each callback step must be between 1 and 1023 bytes, and the steps must add up to exactly the
// 5000-byte body.
TEST_P(DownloaderOverScheme, StoresTheWholeBodyInBlocksOfAtMost1023Bytes) {
    TransferOptions options;
    auto server = MakeServer(options);
    const std::string body = Body(5000);
    server->Serve("/update/FMovie1.gif", {200, body});
    Recorder recorder;
    TDownloader downloader = recorder.Downloader(options);

    ASSERT_TRUE(downloader.DownloadToFile(server->Address("/update/FMovie1.gif"), Target()))
        << downloader.LastError();

    EXPECT_EQ(downloader.LastOutcome(), DownloadOutcome::Succeeded);
    EXPECT_EQ(ReadFile(Target()), body);
    ExpectFolderHolds({"file.bin"});
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.owner, &recorder);
    EXPECT_EQ(recorder.sender, &downloader);
    int64_t previous = 0;
    for (const Call& call : recorder.calls) {
        EXPECT_EQ(call.total, 5000);
        EXPECT_GT(call.received - previous, 0);
        EXPECT_LE(call.received - previous, 1023);
        previous = call.received;
    }
    EXPECT_EQ(previous, 5000);
}

TEST_P(DownloaderOverScheme, ErrorPagesLeaveNoFileAndKeepThePreviousCopy) {
    TransferOptions options;
    auto server = MakeServer(options);
    struct Case {
        int status;
        const char* body;
        bool previousCopy;
    };
    // A 200 with an empty body and a 204 fail as well.
    const Case cases[] = {
        {404, "<html>Not found</html>", false},
        {404, "<html>Not found</html>", true},
        {500, "<html>Internal error</html>", false},
        {500, "<html>Internal error</html>", true},
        {200, "", false}, // nothing received
        {204, "", true},
    };
    for (const auto& c : cases) {
        const std::string target = Target("ZEMUpdate.xml");
        // Cleared each pass, then the previous copy is written if the row asks for one.
        std::filesystem::remove(target);
        if (c.previousCopy)
            folder.Write("ZEMUpdate.xml", "previous copy");
        server->Serve("/update/ZEMUpdate.xml", {c.status, c.body});
        // Built without a callback; only the options are given.
        TDownloader downloader(options);

        EXPECT_FALSE(downloader.DownloadToFile(server->Address("/update/ZEMUpdate.xml"), target))
            << c.status;

        EXPECT_EQ(downloader.LastOutcome(), DownloadOutcome::Failed);
        if (c.previousCopy) {
            EXPECT_EQ(ReadFile(target), "previous copy") << c.status;
            ExpectFolderHolds({"ZEMUpdate.xml"});
        } else {
            ExpectFolderHolds({});
        }
    }
}

// Without a Content-Length, every call reports a total of 0, and the last count equals the 3000
// bytes sent.
TEST_P(DownloaderOverScheme, WithoutALengthTakesTheBodyToTheEndAndReportsTotalZero) {
    TransferOptions options;
    auto server = MakeServer(options);
    const std::string body = Body(3000);
    Reply reply{200, body};
    reply.announceLength = false;
    server->Serve("/noLength", reply);
    Recorder recorder;
    TDownloader downloader = recorder.Downloader(options);

    ASSERT_TRUE(downloader.DownloadToFile(server->Address("/noLength"), Target()))
        << downloader.LastError();

    EXPECT_EQ(ReadFile(Target()), body);
    ASSERT_FALSE(recorder.calls.empty());
    for (const Call& call : recorder.calls)
        EXPECT_EQ(call.total, 0);
    EXPECT_EQ(recorder.calls.back().received, 3000);
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, DownloaderOverScheme, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

// Cancelling after the first call, at 1023 bytes received, gives Cancelled rather than Failed. Any
// earlier copy survives.
TEST_F(Downloader, CancelAfterTheFirstBlockLeavesNoFileAndReturnsFalse) {
    TestServer server;
    server.Serve("/big", {200, Body(200000)});
    for (const bool previousCopy : {false, true}) {
        std::filesystem::remove(Target());
        if (previousCopy)
            folder.Write("file.bin", "previous copy");
        Recorder recorder;
        recorder.cancelAfter = 1;
        TDownloader downloader = recorder.Downloader();

        EXPECT_FALSE(downloader.DownloadToFile(server.Address("/big"), Target()));

        EXPECT_EQ(downloader.LastOutcome(), DownloadOutcome::Cancelled);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].received, 1023);
        if (previousCopy) {
            EXPECT_EQ(ReadFile(Target()), "previous copy");
            ExpectFolderHolds({"file.bin"});
        } else {
            ExpectFolderHolds({});
        }
    }
}

// One reply sends 1500 bytes and then pauses 60 s against a 1 s stall timeout. The other sends
// 3000 of an announced 5000. Both must fail with an error text.
TEST_F(Downloader, GivesUpOnAServerThatStallsOrSendsLessThanAnnounced) {
    TestServer server;
    Reply stalling{200, Body(4000)};
    stalling.pauseAfter = 1500;
    stalling.pause = std::chrono::seconds(60);
    server.Serve("/stalls", stalling);
    Reply cutShort{200, Body(3000)};
    cutShort.announcedLength = 5000;
    server.Serve("/cutShort", cutShort);
    TransferOptions options;
    options.stallTimeout = std::chrono::seconds(1);

    for (const char* target : {"/stalls", "/cutShort"}) {
        TDownloader downloader(options);
        EXPECT_FALSE(downloader.DownloadToFile(server.Address(target), Target())) << target;
        EXPECT_EQ(downloader.LastOutcome(), DownloadOutcome::Failed) << target;
        EXPECT_FALSE(downloader.LastError().empty());
        ExpectFolderHolds({});
    }
}

// With maxBytes at 1000, a 5000-byte body is refused whether or not its length is announced. A
// body of exactly 1000 is accepted, so the bound is inclusive.
TEST_F(Downloader, RefusesBodiesLargerThanTheBound) {
    TestServer server;
    server.Serve("/announced", {200, Body(5000)});
    Reply unannounced{200, Body(5000)};
    unannounced.announceLength = false;
    server.Serve("/unannounced", unannounced);
    server.Serve("/fits", {200, Body(1000)});
    TransferOptions options;
    options.maxBytes = 1000;

    for (const char* target : {"/announced", "/unannounced"}) {
        TDownloader downloader(options);
        EXPECT_FALSE(downloader.DownloadToFile(server.Address(target), Target())) << target;
        ExpectFolderHolds({});
    }
    TDownloader downloader(options);
    EXPECT_TRUE(downloader.DownloadToFile(server.Address("/fits"), Target()));
}

TEST_F(Downloader, SpeaksOnlyHttpAndHttpsAlsoOnRedirects) {
    TestServer server;
    server.Serve("/file", {200, "the file"});
    // The last field adds a Location header for each redirect.
    server.Serve("/moved", {302, "<html>Moved</html>", true, {}, {"Location: /file"}});
    server.Serve("/toLocalFile", {302, "", true, {}, {"Location: file:///etc/hostname"}});
    server.Serve("/toFtp", {302, "", true, {}, {"Location: ftp://127.0.0.1/x"}});
    struct Case {
        std::string address;
        bool succeeds;
    };
    // file and ftp addresses are refused, whether given directly or reached by a redirect, and an
    // upper-case FILE is refused too. An upper-case HTTP and an address with no scheme both
    // succeed.
    const Case cases[] = {
        {server.Address("/moved"), true},
        {server.Address("/toLocalFile"), false},
        {server.Address("/toFtp"), false},
        {"file:///etc/hostname", false},
        {"ftp://127.0.0.1/x", false},
        {"FILE:///etc/hostname", false},
        // Without a scheme the address is plain http.
        {server.Address("/file").substr(std::string("http://").size()), true},
        {"HTTP" + server.Address("/file").substr(4), true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Target());
        TDownloader downloader;
        EXPECT_EQ(downloader.DownloadToFile(c.address, Target()), c.succeeds) << c.address;
        if (c.succeeds)
            EXPECT_EQ(ReadFile(Target()), "the file") << c.address;
        else
            ExpectFolderHolds({});
    }
}

TEST_F(Downloader, RefusesAServerWhoseCertificateIsNotTrusted) {
    TempFolder certificates;
    TestServer server(TestCertificate::Make(certificates.Path()));
    server.Serve("/file", {200, "secret"});
    // No caFile is given, so the test certificate is not among those trusted.
    TDownloader downloader; // the system's certificate store

    EXPECT_FALSE(downloader.DownloadToFile(server.Address("/file"), Target()));

    ExpectFolderHolds({});
    // The refused handshake comes before any request line.
    EXPECT_TRUE(server.Requests().empty()); // nothing was asked over the refused connection
}

TEST_F(Downloader, FailsCleanlyWithoutAServerOrATargetFolder) {
    // The port of a server that has been started and then destroyed, so nothing is expected to
    // listen there.
    int closedPort = 0;
    {
        TestServer gone;
        closedPort = std::stoi(gone.Base().substr(gone.Base().rfind(':') + 1));
    }
    TestServer server;
    server.Serve("/file", {200, "data"});
    struct Case {
        std::string address;
        std::string file;
    };
    // A refused connection, a missing target folder, an empty file name and an empty address.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/file", Target()},
        {server.Address("/file"), folder.File("missing/folder/file.bin")},
        {server.Address("/file"), ""},
        {"", Target()},
    };
    for (const auto& c : cases) {
        TDownloader downloader;
        EXPECT_FALSE(downloader.DownloadToFile(c.address, c.file)) << c.address << " " << c.file;
        EXPECT_FALSE(downloader.LastError().empty());
        ExpectFolderHolds({});
    }
}

TEST_F(Downloader, APathWithASpaceReachesTheFileOfThatName) {
    // A space cannot stand in a request line; it goes out as %20, the form an
    // encoded address (EncodeForUrl) has already.
    TestServer server;
    server.Serve("/a%20b.txt", {200, "spaced"});
    for (const char* path : {"/a b.txt", "/a%20b.txt"}) {
        std::filesystem::remove(Target());
        TDownloader downloader;
        ASSERT_TRUE(downloader.DownloadToFile(server.Address(path), Target()))
            << path << ": " << downloader.LastError();
        EXPECT_EQ(ReadFile(Target()), "spaced");
    }
    // Both spellings reach the server as the same encoded path.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/a%20b.txt", "/a%20b.txt"}));
}

// The gate holds the reply back. The stopper sets the flag once the server has the request, so the
// downloader must notice it while waiting for a response.
TEST_F(Downloader, AStopFlagSetFromAnotherThreadEndsAWaitingDownload) {
    TestServer server;
    Reply held{200, "late"};
    held.gate = std::make_shared<Gate>();
    server.Serve("/held", held);
    std::atomic<bool> stop{false};
    TransferOptions options;
    options.stop = &stop;
    TDownloader downloader(options);

    std::thread stopper([&] {
        server.WaitForRequest("/held");
        stop = true;
    });
    EXPECT_FALSE(downloader.DownloadToFile(server.Address("/held"), Target()));
    stopper.join();

    // A stop through the flag counts as Cancelled, not Failed.
    EXPECT_EQ(downloader.LastOutcome(), DownloadOutcome::Cancelled);
    ExpectFolderHolds({});
}

} // namespace
