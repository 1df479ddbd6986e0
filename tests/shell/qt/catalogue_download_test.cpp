/*
 * Tests the catalogue-driven download of a program's installer over TLS from a local test server.
 * The parameterized test goes through the toolbar's Freeware menu. The menu action opens the
 * download window, then for the burner a thank-you window, and then either runs the installer in
 * the Installations folder or, on a checksum mismatch, reports an error and shows that folder.
 * Modal windows are answered by ModalAnswer timers that are set up before the action fires,
 * because firing it blocks in their exec(). Error messages are captured by a presenter that
 * answers Ok. Further tests call DownloadProgram directly and check how DownloadEntryOf names the
 * saved file.
 */
#include "shell/qt/catalogue_download.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "platform/process/process.h"
#include "shell/program_catalogue.h"
#include "shell/qt/download_texts.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/net/test_server.h"
#include "tests/shell/qt/download_test_support.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

namespace fs = std::filesystem;
using net::test::Reply;
using net::test::TestCertificate;
using net::test::TestServer;

// The installer of the tests: leaves a mark in the folder it runs in.
constexpr const char* kInstaller = "#!/bin/sh\necho \"installed in $PWD\" > installed.txt\n";

// Keeps the first 64 characters of sha256sum's output, the hex digest that precedes the file name;
// a failed run gives an empty string, which the callers' size assertions reject.
std::string Sha256Sum(const std::string& file) {
    process::SpawnOptions options;
    options.argv = {"sha256sum", file};
    const auto run = process::RunAndCapture(options, false);
    return run && run->status.Success() ? run->output.substr(0, 64) : std::string();
}

// Builds one Program element whose Installer and SHA256 attributes are the given values, inserted
// as they are.
std::string Catalogue(const std::string& installer, const std::string& sha256) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Programs>\n"
           "  <Program Name=\"Editor\" Caption=\"Editor: cut your videos\" AppPath=\"Editor\" "
           "File=\"editor\" Installer=\"" +
           installer + "\" SHA256=\"" + sha256 + "\"/>\n</Programs>\n";
}

// Burner selects the Torvesk shell and the thank-you window; Converter selects Ambrel without it.
enum class Program { Converter, Burner };
// Right serves the installer under its true digest, Wrong serves it under a digest altered in one
// character, and Missing serves nothing at the installer's address.
enum class Serve { Right, Wrong, Missing };

// One row of the parameterized test: what to serve, which button to press, and what must follow.
struct Case {
    const char* what;
    Program program;
    Serve serve;
    const char* press; // in the download window
    bool thanks;       // frmFinishDownload shown
    bool runs;
    // The expected error, if any; when it is set, exactly one message with this id must be
    // captured.
    std::optional<shell::TextId> message;
    // Whether the Installations folder must have been shown afterwards.
    bool folderShown;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class CatalogueDownloadTest : public ShellQtTest {
protected:
    // no_proxy makes requests to the local server bypass any proxy configured in the environment.
    CatalogueDownloadTest() { ::setenv("no_proxy", "127.0.0.1", 1); }

    std::string Installations() const { return Folder() / "home/Morvane/Installations"; }

    // The server presents this certificate, and the settings point caFile at it so that the
    // download accepts the connection.
    TestCertificate certificate = TestCertificate::Make(Folder().Path());
    TestServer server{certificate};
    std::vector<shell::Message> messages;
    // Records each message and answers Ok at once, so no message window waits for a click.
    ScopedMessagePresenter presenter{[this](QWidget*, const shell::Message& message) {
        messages.push_back(message);
        return shell::MessageButton::Ok;
    }};
};

class CatalogueDownload : public CatalogueDownloadTest,
                          public ::testing::WithParamInterface<Case> {};

// From the "Freeware" menu: the download window fetches the installer into
// the Installations folder; it runs only with the catalogue's checksum, the
// burner thanking the user first. A wrong checksum runs nothing, shows the
// folder and says why; a cancelled or failed download does nothing more.
TEST_P(CatalogueDownload, RunsOnlyTheVerifiedInstaller) {
    const Case& c = GetParam();
    // The digest is taken from a local copy of the same bytes the server will send.
    const std::string digest = Sha256Sum(Folder().Write("scratch/installer.sh", kInstaller));
    ASSERT_EQ(digest.size(), 64u);
    std::string wrong = digest;
    // Changes one hex character: 'a' becomes 'b' and anything else becomes 'a', so the result
    // always differs from the true digest.
    wrong[10] = wrong[10] == 'a' ? 'b' : 'a';
    if (c.serve != Serve::Missing)
        server.Serve("/files/setup-editor.sh", {200, kInstaller});
    const std::string title = c.program == Program::Burner ? "Torvesk" : "Ambrel";
    // The title also names the registry key, SOFTWARE\Morvane\Torvesk or SOFTWARE\Morvane\Ambrel.
    ShellApplication shell{{QString::fromStdString(title), "SOFTWARE\\Morvane\\" + title,
                            std::string(translation::kBurnerBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    QWidget window;
    window.show();
    // The toolbar has window as its Qt parent, so it is deleted together with window. Its
    // catalogue names the test server's installer address and, for Serve::Wrong, the altered
    // digest.
    auto* toolbar =
        new TfrToolBar(&window, shell.Languages(), QString::fromStdString(title),
                       QString::fromStdString(Folder().Write(
                           "Programs.xml", Catalogue(server.Address("/files/setup-editor.sh"),
                                                     c.serve == Serve::Wrong ? wrong : digest))));
    toolbar->SetProgramFolder(QString::fromStdString(Folder() / "bin"));
    CatalogueDownloadSettings settings;
    // Only the burner shows frmFinishDownload.
    settings.thankYouWindow = c.program == Program::Burner;
    settings.transfer.caFile = certificate.certificateFile;
    toolbar->SetDownloadHandler(CatalogueDownloadHandler(&window, shell.Languages(), settings));

    const std::string installer = Installations() + "/setup-editor.sh";
    const std::string mark = Installations() + "/installed.txt";
    QString head;
    // Both answers must exist before the menu action fires, because the action blocks inside each
    // window's exec() until a timer clicks a button.
    ModalAnswer downloadAnswer("frmDownload", [&](QWidget* download) {
        head = download->findChild<QLabel*>("lblHead")->text();
        Click(download->findChild<QPushButton*>(c.press));
    });
    bool thanked = false;
    bool installerThereWhenThanked = false;
    bool ranBeforeThanks = false;
    ModalAnswer thanksAnswer("frmFinishDownload", [&](QWidget* thanks) {
        thanked = true;
        // Captures the state at the moment of thanks: the installer must already be saved but must
        // not yet have run.
        installerThereWhenThanked = fs::exists(installer);
        ranBeforeThanks = fs::exists(mark);
        Click(thanks->findChild<QPushButton*>("btnContinue"));
    });

    QAction* entry = toolbar->ProgramsMenu()->actions().at(0);
    ASSERT_TRUE(entry->isEnabled());
    // Returns once the modal windows have closed; an installer that was started keeps running on
    // its own, so its mark is awaited below.
    entry->trigger();

    // The window's head shows the catalogue's Caption rather than its Name.
    EXPECT_EQ(head, "Editor: cut your videos");
    EXPECT_EQ(thanked, c.thanks);
    if (c.thanks) {
        EXPECT_TRUE(installerThereWhenThanked);
        EXPECT_FALSE(ranBeforeThanks);
    }
    if (c.runs) {
        // The shell creates the mark before it writes to it: wait for the words.
        const std::string expected = "installed in " + Installations() + "\n";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return morvane::test::ReadFile(mark) == expected; }, 10000));
        EXPECT_EQ(morvane::test::ReadFile(mark), expected);
    } else {
        // Never started, nor made runnable.
        EXPECT_FALSE(fs::exists(mark));
        struct stat status {};
        if (::stat(installer.c_str(), &status) == 0) {
            // 0111 covers the execute bits of owner, group and others; an installer that was saved
            // but refused must have none of them.
            EXPECT_EQ(status.st_mode & 0111, 0u);
        }
    }
    // The installer is on disk only when it was served and the download button was pressed; a
    // cancelled or failed download leaves no file.
    EXPECT_EQ(fs::exists(installer),
              c.serve != Serve::Missing && std::string(c.press) == "btnDownload");
    // ASSERT rather than EXPECT, so messages[0] below is read only when a message exists.
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
        EXPECT_TRUE(messages[0].Is(*c.message));
        EXPECT_EQ(messages[0].kind, shell::MessageKind::Error);
        // The message names the installer both as its file and within its text.
        EXPECT_EQ(messages[0].file, installer);
        EXPECT_NE(messages[0].text.find(installer), std::string::npos);
    }
    EXPECT_EQ(opened, c.folderShown ? std::vector<std::string>{Installations()}
                                    : std::vector<std::string>{});
}

// Columns follow Case: name, program, what is served, button, thanks shown, installer runs,
// expected message, folder shown. Each test is named after its what field.
INSTANTIATE_TEST_SUITE_P(
    CatalogueDownload, CatalogueDownload,
    ::testing::Values(Case{"ConverterRunsTheRightOne", Program::Converter, Serve::Right,
                           "btnDownload", false, true, std::nullopt, false},
                      Case{"BurnerThanksThenRunsTheRightOne", Program::Burner, Serve::Right,
                           "btnDownload", true, true, std::nullopt, false},
                      Case{"ConverterRefusesAWrongOne", Program::Converter, Serve::Wrong,
                           "btnDownload", false, false, kInstallerNotGenuine, true},
                      Case{"BurnerRefusesAWrongOne", Program::Burner, Serve::Wrong, "btnDownload",
                           true, false, kInstallerNotGenuine, true},
                      Case{"CancelledDownloadDoesNothing", Program::Converter, Serve::Right,
                           "btnCancel", false, false, std::nullopt, false},
                      Case{"FailedDownloadDoesNothing", Program::Burner, Serve::Missing,
                           "btnDownload", false, false, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.what); });

struct EntryCase {
    std::string installerUrl;
    std::string installerFile;
    std::string fileName;
};

// The saved name comes from InstallerFile when it is set, as in rows one and two, whose paths name
// no file. Otherwise it comes from the last path segment, with the query dropped and
// percent-decoded: "setup%20editor.run?mirror=2" gives "setup editor.run". A path ending in '/'
// gives an empty name.
TEST(CatalogueDownloadEntry, TakesTheInstallersNameFromTheCatalogueElseItsAddress) {
    const EntryCase cases[] = {
        {"https://dl.example/get?id=5", "editor-setup.sh", "editor-setup.sh"},
        {"https://dl.example/download/", "editor-setup.sh", "editor-setup.sh"},
        {"https://dl.example/files/setup-editor.sh", "", "setup-editor.sh"},
        {"https://dl.example/files/setup%20editor.run?mirror=2", "", "setup editor.run"},
        {"https://dl.example/files/", "", ""},
    };
    for (const EntryCase& c : cases) {
        // A digest of 64 'a's only needs the length of a real one here; the checks below show that
        // the name, address and digest are carried over unchanged.
        CatalogueEntry entry{"Editor",       "Editor",       "Editor",
                             "editor",       c.installerUrl, std::string(64, 'a'),
                             c.installerFile};
        const net::CatalogueEntry download = DownloadEntryOf(entry);
        EXPECT_EQ(download.programName, "Editor");
        EXPECT_EQ(download.installerAddress, c.installerUrl);
        EXPECT_EQ(download.sha256, std::string(64, 'a'));
        EXPECT_EQ(download.fileName, c.fileName) << c.installerUrl;
    }
}

// An address whose path names no usable file ("get?id=5", "download/"):
// the installer is saved, and run, under the catalogue's InstallerFile.
TEST_F(CatalogueDownloadTest, SavesTheInstallerUnderItsCataloguesName) {
    const std::string digest = Sha256Sum(Folder().Write("scratch/installer.sh", kInstaller));
    ASSERT_EQ(digest.size(), 64u);
    ShellApplication shell{{"Ambrel", "SOFTWARE\\Morvane\\Ambrel",
                            std::string(translation::kConverterBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    QWidget window;
    window.show();
    CatalogueDownloadSettings settings;
    settings.transfer.caFile = certificate.certificateFile;
    // Neither address names a file, so only InstallerFile can supply the saved name.
    for (const std::string target : {"/get?id=5", "/download/"}) {
        // Emptied on each pass so that the file and the mark checked below come from this pass
        // alone.
        fs::remove_all(Installations());
        server.Serve(target, {200, kInstaller});
        const std::string catalogue =
            Folder().Write("Programs.xml", "<Programs><Program Name=\"Editor\" Installer=\"" +
                                               server.Address(target) + "\" SHA256=\"" + digest +
                                               "\" InstallerFile=\"editor-setup.sh\"/></Programs>");
        std::string error;
        const std::optional<ProgramCatalogue> loaded = LoadProgramCatalogue(catalogue, &error);
        ASSERT_TRUE(loaded) << error;
        ASSERT_EQ(loaded->entries.size(), 1u);
        ModalAnswer answer("frmDownload", [](QWidget* download) {
            Click(download->findChild<QPushButton*>("btnDownload"));
        });

        // Started means the verified installer was launched; its mark is awaited below.
        EXPECT_EQ(DownloadProgram(&window, shell.Languages(), loaded->entries[0], settings),
                  net::InstallStatus::Started)
            << target;

        EXPECT_EQ(morvane::test::ReadFile(Installations() + "/editor-setup.sh"), kInstaller);
        const std::string mark = Installations() + "/installed.txt";
        const std::string expected = "installed in " + Installations() + "\n";
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return morvane::test::ReadFile(mark) == expected; }, 10000));
        // A verified installer produces no message.
        EXPECT_TRUE(messages.empty());
    }
}

// An address that names no file: the user hears why, and nothing is asked
// of the server.
TEST_F(CatalogueDownloadTest, AnEntryWithoutAnInstallerNameIsRefusedWithAMessage) {
    ShellApplication shell{{"Ambrel", "SOFTWARE\\Morvane\\Ambrel",
                            std::string(translation::kConverterBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    QWidget window;
    const CatalogueEntry entry{
        "Editor", "Editor", "Editor", "editor", server.Address("/files/"), std::string(64, 'a')};

    // Refused before any window opens: the server sees no request and no folder is shown.
    EXPECT_EQ(DownloadProgram(&window, shell.Languages(), entry), net::InstallStatus::BadEntry);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Is(kInstallerEntryIncomplete));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace morvane::shell::qt::test
