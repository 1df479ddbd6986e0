/*
 * Tests for the download-and-run path of catalogue installers and for its SHA-256 helpers.
 * FileSha256 is checked against the system sha256sum command, SameSha256 against hand-made hex
 * variants, and DownloadAndRunInstaller against a local TestServer that serves a small shell
 * script. The ProgramDownload fixture points the home folder at a temporary folder, serves the
 * script at one fixed target and records every folder the hooks ask to show. Each test can then
 * check where the file landed, whether it ran, and what it left behind. Cases that share the
 * installations folder clear it first, because earlier cases leave files there.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "shell/folders.h"
#include "shell/net/program_download.h"
#include "shell/net/sha256.h"
#include "tests/shell/net/test_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace morvane::shell::net;
using morvane::shell::net::test::Reply;
using morvane::shell::net::test::TestServer;
using morvane::test::ReadFile;
using morvane::test::TempFolder;
namespace fs = std::filesystem;
namespace process = morvane::process;

// The digest as the sha256sum command gives it.
std::string Sha256Sum(const std::string& file) {
    process::SpawnOptions options;
    options.argv = {"sha256sum", file};
    const auto run = process::RunAndCapture(options, false);
    // sha256sum prints the 64 hex digits before the file name, so only those are kept. A failed or
    // unstarted run gives an empty string, which no 64-digit digest equals.
    return run && run->status.Success() ? run->output.substr(0, 64) : std::string();
}

TEST(Sha256, MatchesTheSha256sumCommand) {
    TempFolder folder;
    // 3 MiB plus 17 bytes is odd, so it is not a whole number of 64-byte blocks or of any
    // power-of-two read buffer, and the final partial chunk is exercised. The 7919 multiplier
    // spreads the byte values over all 256.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) % 256);
    for (const std::string& contents : {std::string(), std::string("abc"), large}) {
        const std::string file = folder.Write("data", contents);
        // Streaming the size on failure shows which of the empty, three-byte or large inputs
        // disagreed.
        EXPECT_EQ(FileSha256(file).ValueOr(""), Sha256Sum(file)) << contents.size();
    }
    const auto missing = FileSha256(folder.File("abc-known"));
    // A missing file yields an error rather than a digest, and its message carries the path and
    // the system's error text.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Message(),
              "cannot read " + folder.File("abc-known") + ": No such file or directory");
    // The same "abc" content is also checked against a fixed expected digest, so the test does not
    // rest on sha256sum alone.
    EXPECT_EQ(FileSha256(folder.Write("abc-known", "abc")).ValueOr(""),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, ComparesHexTextInEitherCase) {
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    struct Case {
        std::string text;
        bool same;
    };
    // Besides the exact and all-upper-case forms, each false case breaks one thing: one digit
    // short, one extra digit, one wrong hex digit, non-hex characters, or empty text.
    const Case cases[] = {
        {digest, true},
        {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {digest.substr(0, 63), false},
        {digest + "0", false},
        {"ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false},
        {"zz7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameSha256(c.text, digest), c.same) << c.text;
}

class ProgramDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1", 1);
        // home.Path() becomes the home folder, so the installations folder returned by Folder
        // lives inside a temporary folder.
        morvane::test::UseHome(home.Path());
        // The script writes its working directory into ran.txt, which lets a test see both that it
        // ran and from which folder.
        installer_ = "#!/bin/sh\necho \"installed from $PWD\" > ran.txt\n";
        const std::string local = scratch.Write("installer.sh", installer_);
        digest_ = Sha256Sum(local);
        // Guards against a missing or failing sha256sum, which would give an empty digest and make
        // every case meaningless.
        ASSERT_EQ(digest_.size(), 64u);
        server.Serve("/files/setup-editor.sh", {200, installer_});
    }

    // Ends with a slash so file names can be appended directly; tests compare result.folder
    // against it with a slash added.
    std::string Folder() const { return home.Path() + "/Morvane/Installations/"; }

    CatalogueEntry Entry(const std::string& sha256) const {
        // Every entry points at the one target served in SetUp and only the expected checksum
        // varies; tests overwrite fileName or installerAddress where they need to.
        return {"Editor", server.Address("/files/setup-editor.sh"), sha256, "setup-editor.sh"};
    }

    InstallResult Install(const CatalogueEntry& entry, TDownloader& downloader) {
        InstallerHooks hooks;
        // Only showFolder is set. Each call is recorded in shown, so tests can check whether a
        // folder was offered and which one.
        hooks.showFolder = [this](const std::string& folder) { shown.push_back(folder); };
        return DownloadAndRunInstaller(entry, downloader, hooks);
    }

    TempFolder home;
    TempFolder scratch;
    TestServer server;
    std::vector<std::string> shown;
    std::string installer_;
    std::string digest_;
};

TEST_F(ProgramDownload, RunsTheInstallerOnlyWhenItsChecksumMatches) {
    std::string upper = digest_;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string wrong = digest_;
    // The first hex digit becomes '0', or '1' when it already is '0', so the result always differs
    // from the real digest in exactly one place.
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    struct Case {
        std::string sha256;
        InstallStatus status;
    };
    const Case cases[] = {
        {digest_, InstallStatus::Started},
        {upper, InstallStatus::Started},
        {wrong, InstallStatus::ChecksumMismatch},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so the download is saved under the plain name and
        // a ran.txt left by a previous case cannot satisfy this one.
        fs::remove_all(Folder());
        shown.clear();
        TDownloader downloader;

        InstallResult result = Install(Entry(c.sha256), downloader);

        ASSERT_EQ(result.status, c.status) << result.detail;
        EXPECT_EQ(result.file, Folder() + "setup-editor.sh");
        // The file is kept on disk in both outcomes; only running it depends on the checksum.
        EXPECT_EQ(ReadFile(result.file), installer_);
        if (c.status == InstallStatus::Started) {
            ASSERT_TRUE(result.installer);
            // Waiting for the script ensures ran.txt is written before it is read.
            EXPECT_TRUE(result.installer->Wait().Success());
            EXPECT_EQ(ReadFile(Folder() + "ran.txt"),
                      "installed from " + Folder().substr(0, Folder().size() - 1) + "\n");
            EXPECT_TRUE(shown.empty());
        } else {
            // Never run, not even made runnable; its folder is shown instead.
            EXPECT_FALSE(result.installer);
            EXPECT_FALSE(fs::exists(Folder() + "ran.txt"));
            struct stat status {};
            ASSERT_EQ(::stat(result.file.c_str(), &status), 0);
            // 0111 masks the execute bits for owner, group and others, and all of them must be
            // clear.
            EXPECT_EQ(status.st_mode & 0111, 0u);
            EXPECT_EQ(shown, std::vector<std::string>{result.folder});
            EXPECT_EQ(result.folder + "/", Folder());
        }
    }
}

// A file of the user's under the installer's name is kept byte for byte,
// whether the download proves genuine or not: the download takes the next
// free name. Only an earlier download of the same installer (it has the
// catalogue's SHA-256) is replaced.
TEST_F(ProgramDownload, KeepsAFileOfTheUsersUnderTheInstallersName) {
    const std::string mine = "my own notes, not an installer\n";
    std::string wrong = digest_;
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> there; // name, content
        bool genuine;
        std::string savedAs;
    };
    // In the first three cases the existing files hold other content, so they cannot have the
    // catalogue's digest and must be kept. In the last case the existing file is the installer
    // itself, so it is overwritten in place.
    const Case cases[] = {
        {"GenuineDownload", {{"setup-editor.sh", mine}}, true, "setup-editor-2.sh"},
        {"WrongDownload", {{"setup-editor.sh", mine}}, false, "setup-editor-2.sh"},
        {"SecondNameTakenToo",
         {{"setup-editor.sh", mine}, {"setup-editor-2.sh", mine}},
         true,
         "setup-editor-3.sh"},
        {"EarlierDownloadReplaced", {{"setup-editor.sh", installer_}}, true, "setup-editor.sh"},
    };
    for (const Case& c : cases) {
        fs::remove_all(Folder());
        // Recreated by hand because the prepared files must exist before the download picks its
        // name.
        fs::create_directories(Folder());
        for (const auto& [name, content] : c.there)
            std::ofstream(Folder() + name, std::ios::binary) << content;
        TDownloader downloader;

        InstallResult result = Install(Entry(c.genuine ? digest_ : wrong), downloader);

        EXPECT_EQ(result.status,
                  c.genuine ? InstallStatus::Started : InstallStatus::ChecksumMismatch)
            << c.what << ": " << result.detail;
        if (result.installer) {
            // Waiting lets the script finish writing ran.txt before the next case removes the
            // folder.
            EXPECT_TRUE(result.installer->Wait().Success());
        }
        EXPECT_EQ(result.file, Folder() + c.savedAs) << c.what;
        EXPECT_EQ(ReadFile(result.file), installer_) << c.what;
        for (const auto& [name, content] : c.there) {
            // The replaced file is skipped because it now holds the download rather than the
            // prepared content.
            if (name != c.savedAs) {
                EXPECT_EQ(ReadFile(Folder() + name), content) << c.what << ": " << name;
            }
        }
    }
}

TEST_F(ProgramDownload, RefusesEntriesThatCouldLeaveTheFolderOrCannotBeChecked) {
    struct Case {
        std::string fileName;
        std::string sha256;
        bool withAddress;
    };
    // Path separators, an absolute path, empty and dot names, and a line break could place or name
    // the file outside the installations folder. An empty or short checksum cannot be verified,
    // and an entry without an address cannot be downloaded. Each must be refused before any
    // network use.
    const Case cases[] = {
        {"../evil.sh", digest_, true},
        {"sub/evil.sh", digest_, true},
        {"/tmp/evil.sh", digest_, true},
        {"", digest_, true},
        {".", digest_, true},
        {"..", digest_, true},
        {"line\nbreak.sh", digest_, true},
        {"setup.sh", "", true},
        {"setup.sh", "abc", true},
        {"setup.sh", digest_, false},
    };
    for (const auto& c : cases) {
        CatalogueEntry entry = Entry(c.sha256);
        entry.fileName = c.fileName;
        if (!c.withAddress)
            entry.installerAddress.clear();
        TDownloader downloader;

        const InstallResult result = Install(entry, downloader);

        EXPECT_EQ(result.status, InstallStatus::BadEntry) << c.fileName << " " << c.sha256;
        EXPECT_FALSE(result.detail.empty());
    }
    // Checked once after all cases: none of the ten entries reached the server.
    EXPECT_TRUE(server.Requests().empty());
    // This is where "../evil.sh" would land if it were joined to the installations folder.
    EXPECT_FALSE(fs::exists(home.Path() + "/Morvane/evil.sh"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProgramDownload, AFailedOrCancelledDownloadRunsNothing) {
    // A good copy from before is not run when the new download fails.
    fs::create_directories(Folder());
    fs::copy_file(scratch.File("installer.sh"), Folder() + "setup-editor.sh");
    // Serve replaces the reply that SetUp registered for this target, so the same entry now gets a
    // server error.
    server.Serve("/files/setup-editor.sh", {500, "<html>broken</html>"});
    TDownloader failing;

    InstallResult failed = Install(Entry(digest_), failing);

    EXPECT_EQ(failed.status, InstallStatus::DownloadFailed);
    EXPECT_FALSE(failed.installer);
    // The earlier good copy is neither run nor overwritten by the failed download.
    EXPECT_EQ(ReadFile(Folder() + "setup-editor.sh"), installer_);

    // A separate target and file name keep the cancelled download apart from the copy still in the
    // folder.
    server.Serve("/files/big.sh", {200, installer_ + std::string(100000, '#')});
    CatalogueEntry big = Entry(digest_);
    big.installerAddress = server.Address("/files/big.sh");
    big.fileName = "big.sh";
    // The progress callback sets the cancel flag on every call, so the download is stopped at its
    // first progress report.
    TDownloader cancelling(
        nullptr, [](void*, TDownloader&, int64_t, bool& cancel, int64_t) { cancel = true; });

    InstallResult cancelled = Install(big, cancelling);

    EXPECT_EQ(cancelled.status, InstallStatus::Cancelled);
    EXPECT_FALSE(cancelled.installer);
    // A cancelled download leaves no partial file behind.
    EXPECT_FALSE(fs::exists(Folder() + "big.sh"));
    EXPECT_FALSE(fs::exists(Folder() + "ran.txt"));
    EXPECT_TRUE(shown.empty());
}

} // namespace
