/*
 * Tests the download window TfrmDownload against a local test server. It covers the window's
 * initial look, its progress while a download runs, cancelling before and during a download,
 * failures, the modal ShowDownloadDialog helper, minimising, and the button texts in each shipped
 * language. Clicking the download button runs the whole download inside that click's slot while
 * events are processed. A Watcher timer therefore samples the window on each pass of the event
 * loop and records the progress as it happens. Look gathers what the tests compare: the fill's
 * width, the status text, and which parts are visible or enabled.
 */
#include "shell/qt/download_window.h"

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/net/test_server.h"
#include "tests/shell/qt/download_test_support.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

namespace fs = std::filesystem;
using net::DownloadWindowResult;
using net::test::Reply;
using net::test::TestServer;

// A body whose bytes differ from block to block, so a piece out of place
// shows.
std::string Body(size_t size) {
    // Byte i is (i * 131 + i / 1023) % 251. For i = 0, 1 and 2 that gives 0, 131 and 11, and the i
    // / 1023 term shifts the pattern for each further 1023 bytes.
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 131 + i / 1023) % 251);
    return body;
}

// What the window shows at one moment.
struct Look {
    // Width of shPercent in pixels; while the length is known it equals the number of kilobytes
    // received.
    int fill;
    QString status;
    bool messageShown;
    bool outputShown;
    bool trackShown;
    bool downloadEnabled;
};

class DownloadWindow : public ShellQtTest {
protected:
    DownloadWindow() { ::setenv("no_proxy", "127.0.0.1", 1); }

    // An empty target gives an empty address, which the NoAddress case needs.
    std::unique_ptr<TfrmDownload> Window(const std::string& target) {
        return std::make_unique<TfrmDownload>(nullptr, shell.Languages(), "Torvesk: DVD burner",
                                              "Download it now?",
                                              target.empty() ? "" : server.Address(target), file);
    }

    // Finds a child by its object name and records a failure when it is missing.
    template <class T> T* Part(QWidget& window, const char* name) {
        T* part = window.findChild<T*>(name);
        EXPECT_NE(part, nullptr) << name;
        return part;
    }

    Look LookOf(QWidget& window) {
        return {Part<QWidget>(window, "shPercent")->width(),
                Part<QLabel>(window, "pnlStatus")->text(),
                Part<QLabel>(window, "lblMessage")->isVisible(),
                Part<QLabel>(window, "lblOutput")->isVisible(),
                Part<QWidget>(window, "shTotal")->isVisible(),
                Part<QPushButton>(window, "btnDownload")->isEnabled()};
    }

    // Clicks "Download and install" and records the window's look on every
    // pass of the event loop while the download runs.
    std::vector<Look> DownloadWatching(TfrmDownload& window) {
        std::vector<Look> looks;
        Watcher watcher([&] {
            // Samples only while the core reports a download in progress, so the look before and
            // after the download is left out.
            if (window.Core().Busy())
                looks.push_back(LookOf(window));
        });
        // Blocks until the download has finished and the window has closed.
        Click(Part<QPushButton>(window, "btnDownload"));
        watcher.Stop();
        return looks;
    }

    ShellApplication shell{{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                            std::string(translation::kBurnerBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    TestServer server;
    // Downloads are saved in a folder of their own so the tests can check that it is left empty.
    std::string downloads = Folder() / "downloads";
    std::string file = downloads + "/setup-torvesk.run";

    // The folder must exist before any test inspects it with fs::is_empty.
    void SetUp() override { fs::create_directories(downloads); }
};

TEST_F(DownloadWindow, StartsWithTheMessageAndTheHiddenProgress) {
    auto window = Window("/setup.run");
    window->show();
    EXPECT_EQ(window->size(), QSize(365, 154));
    EXPECT_EQ(window->windowTitle(), "Torvesk: DVD burner");
    EXPECT_EQ(Part<QLabel>(*window, "lblHead")->text(), "Torvesk: DVD burner");
    auto* message = Part<QLabel>(*window, "lblMessage");
    EXPECT_EQ(message->text(), "Download it now?");
    EXPECT_TRUE(message->wordWrap());
    // The message label is at least three lines tall, so a longer question can wrap.
    EXPECT_GE(message->height(), 3 * message->fontMetrics().lineSpacing());
    auto* output = Part<QLabel>(*window, "lblOutput");
    EXPECT_EQ(output->toolTip(), QString::fromStdString(file));
    EXPECT_EQ(output->text(), QString::fromStdString(file));
    auto* track = Part<QWidget>(*window, "shTotal");
    // The track is 333 pixels wide, one pixel per kilobyte in the progress test below.
    EXPECT_EQ(track->size(), QSize(333, 5));
    EXPECT_EQ(track->palette().color(QPalette::Window), QColor(242, 242, 242));
    auto* fill = Part<QWidget>(*window, "shPercent");
    EXPECT_EQ(fill->palette().color(QPalette::Window), QColor(58, 110, 165));
    // The fill starts at the track's left edge and has zero width here.
    EXPECT_EQ(fill->x(), track->x());
    const Look look = LookOf(*window);
    EXPECT_EQ(look.fill, 0);
    EXPECT_TRUE(look.messageShown);
    EXPECT_FALSE(look.outputShown);
    EXPECT_FALSE(look.trackShown);
    EXPECT_FALSE(fill->isVisible());
    EXPECT_FALSE(Part<QLabel>(*window, "pnlStatus")->isVisible());
    EXPECT_TRUE(look.downloadEnabled);
    EXPECT_TRUE(Part<QPushButton>(*window, "btnDownload")->isDefault());
    EXPECT_EQ(Part<QPushButton>(*window, "btnDownload")->text(), "Download and install");
    EXPECT_EQ(Part<QPushButton>(*window, "btnCancel")->text(), "Cancel");
}

// 333 KB fill the 333-pixel track at one pixel a kilobyte: the fill and the
// text agree at every moment of the download.
TEST_F(DownloadWindow, ShowsKilobytesAndTheFillWhileTheLengthIsKnown) {
    // 333 * 1024 = 340992 bytes, so a complete download shows "333 KB of 333 KB" and a 333-pixel
    // fill.
    const std::string body = Body(333 * 1024);
    server.Serve("/setup.run", {200, body});
    auto window = Window("/setup.run");
    window->show();

    const std::vector<Look> looks = DownloadWatching(*window);

    EXPECT_EQ(window->Result(), DownloadWindowResult::Ok);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(morvane::test::ReadFile(file), body);
    ASSERT_FALSE(looks.empty());
    const std::regex text("([0-9]+) KB of 333 KB");
    bool partWay = false;
    for (const Look& look : looks) {
        EXPECT_FALSE(look.messageShown);
        EXPECT_TRUE(look.outputShown);
        EXPECT_TRUE(look.trackShown);
        EXPECT_FALSE(look.downloadEnabled);
        // An empty status is allowed only before the first block, and the fill must then be zero.
        if (look.status.isEmpty()) {
            EXPECT_EQ(look.fill, 0); // before the first block
            continue;
        }
        std::smatch match;
        const std::string status = look.status.toStdString();
        ASSERT_TRUE(std::regex_match(status, match, text)) << status;
        // The fill width matches the kilobytes in the text: "120 KB of 333 KB" needs a 120-pixel
        // fill.
        EXPECT_EQ(look.fill, std::stoi(match[1])) << status;
        // At least one sample must fall strictly between empty and full, so a window that jumps
        // straight from 0 to 333 fails.
        partWay = partWay || (look.fill > 0 && look.fill < 333);
    }
    EXPECT_TRUE(partWay);
    EXPECT_EQ(looks.back().status, "333 KB of 333 KB");
    EXPECT_EQ(looks.back().fill, 333);
}

TEST_F(DownloadWindow, WithoutALengthTheFileArrivesWholeAndTheProgressStaysAsItWas) {
    // 200 * 1024 + 7 = 204807 bytes, a length that is not a whole number of kilobytes; the reply
    // also omits its length.
    const std::string body = Body(200 * 1024 + 7);
    Reply reply{200, body};
    reply.announceLength = false;
    server.Serve("/setup.run", reply);
    auto window = Window("/setup.run");
    window->show();

    const std::vector<Look> looks = DownloadWatching(*window);

    EXPECT_EQ(window->Result(), DownloadWindowResult::Ok);
    EXPECT_EQ(morvane::test::ReadFile(file), body);
    ASSERT_FALSE(looks.empty());
    // Without a length the fill stays at zero and the status stays empty, while the track remains
    // shown.
    for (const Look& look : looks) {
        EXPECT_EQ(look.fill, 0);
        EXPECT_EQ(look.status, "");
        EXPECT_TRUE(look.trackShown);
    }
}

enum class Way { CancelButton, EscapeKey, CloseBox };

struct CancelCase {
    const char* what;
    Way way;
    bool whileDownloading;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.what; }
};

class DownloadWindowCancel : public DownloadWindow,
                             public ::testing::WithParamInterface<CancelCase> {
protected:
    // The three ways a user can close the window: the Cancel button, the Escape key and the close
    // box.
    static void Cancel(TfrmDownload& window, Way way) {
        switch (way) {
        case Way::CancelButton:
            Click(window.findChild<QPushButton*>("btnCancel"));
            break;
        case Way::EscapeKey:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case Way::CloseBox:
            window.close();
            break;
        }
    }
};

// Before a download Cancel closes the window at once; during one it stops
// the download, the window closes when the download has returned, and no
// file (nor a piece of one) is left.
TEST_P(DownloadWindowCancel, ClosesWithCancelAndLeavesNoFile) {
    const CancelCase& c = GetParam();
    // 8 * 1024 * 1024 bytes keep the download running over many passes of the event loop, long
    // enough to cancel part way through.
    server.Serve("/setup.run", {200, Body(8 * 1024 * 1024)});
    auto window = Window("/setup.run");
    window->show();

    if (c.whileDownloading) {
        bool cancelled = false;
        bool stayedOpen = false;
        Watcher watcher([&] {
            const QString status = window->findChild<QLabel*>("pnlStatus")->text();
            // Waits for a status past "0 KB" so that the cancel lands in the middle of the
            // download, and acts only once.
            if (cancelled || status.isEmpty() || status.startsWith("0 KB"))
                return;
            cancelled = true;
            Cancel(*window, c.way);
            // Read right after the cancel: the window stays open until the download has returned.
            stayedOpen = window->isVisible();
        });
        Click(window->findChild<QPushButton*>("btnDownload"));
        watcher.Stop();
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(stayedOpen);
        // The download had started, with exactly one request.
        EXPECT_EQ(server.Requests(), std::vector<std::string>{"/setup.run"});
    } else {
        Cancel(*window, c.way);
        // Cancelled before any download began, so the server is never asked.
        EXPECT_TRUE(server.Requests().empty());
    }

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Result(), DownloadWindowResult::Cancel);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // No complete or partial file remains in the downloads folder.
    EXPECT_TRUE(fs::is_empty(downloads));
}

INSTANTIATE_TEST_SUITE_P(
    DownloadWindow, DownloadWindowCancel,
    ::testing::Values(CancelCase{"CancelBeforeDownload", Way::CancelButton, false},
                      CancelCase{"EscapeBeforeDownload", Way::EscapeKey, false},
                      CancelCase{"CloseBoxBeforeDownload", Way::CloseBox, false},
                      CancelCase{"CancelDuringDownload", Way::CancelButton, true},
                      CancelCase{"EscapeDuringDownload", Way::EscapeKey, true},
                      CancelCase{"CloseBoxDuringDownload", Way::CloseBox, true}),
    [](const auto& info) { return std::string(info.param.what); });

struct FailureCase {
    const char* what;
    std::string target; // empty: no address
    std::optional<Reply> reply;
    bool previousCopy;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }
};

class DownloadWindowFailure : public DownloadWindow,
                              public ::testing::WithParamInterface<FailureCase> {};

// A failed download closes the window with Cancel and leaves no file, or
// the previous copy as it was.
TEST_P(DownloadWindowFailure, ClosesWithCancelAndLeavesNoNewFile) {
    const FailureCase& c = GetParam();
    // Without a reply the target is not served, as in the NotFound cases.
    if (c.reply)
        server.Serve(c.target, *c.reply);
    // The previous copy sits at the same path the download would write to.
    if (c.previousCopy)
        Folder().Write("downloads/setup-torvesk.run", "the copy of last week");
    auto window = Window(c.target);
    window->show();

    Click(window->findChild<QPushButton*>("btnDownload"));

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Result(), DownloadWindowResult::Cancel);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    if (c.previousCopy) {
        EXPECT_EQ(morvane::test::ReadFile(file), "the copy of last week");
        // The folder's first entry carries the original file name rather than a temporary one.
        EXPECT_EQ(fs::directory_iterator(downloads)->path().filename(), "setup-torvesk.run");
    } else {
        EXPECT_TRUE(fs::is_empty(downloads));
    }
}

// Announces 80 KB but sends only 50 KB, so the transfer ends short of its stated length.
Reply CutShort() {
    Reply reply{200, Body(50 * 1024)};
    reply.announcedLength = 80 * 1024;
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    DownloadWindow, DownloadWindowFailure,
    ::testing::Values(FailureCase{"NotFound", "/missing.run", std::nullopt, false},
                      FailureCase{"NotFoundKeepsThePreviousCopy", "/missing.run", std::nullopt,
                                  true},
                      FailureCase{"ServerError", "/setup.run", Reply{500, "broken"}, false},
                      FailureCase{"CutShort", "/setup.run", CutShort(), true},
                      FailureCase{"NoAddress", "", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.what); });

// ShowDownloadDialog: a modal window centred on its owner, gone after the
// call, answering how it closed.
TEST_F(DownloadWindow, ShowDownloadDialogAnswersHowTheWindowClosed) {
    const std::string body = Body(5000);
    server.Serve("/setup.run", {200, body});
    QWidget owner;
    owner.setGeometry(100, 80, 640, 480);
    owner.show();
    // Cancel runs first, so the file read at the end comes from the download pass.
    for (const char* button : {"btnCancel", "btnDownload"}) {
        QRect shownAt;
        // button is captured by value; the answer checks the window's owner and records its
        // position before clicking.
        ModalAnswer answer("frmDownload", [&, button](QWidget* window) {
            shownAt = window->frameGeometry();
            EXPECT_EQ(window->parentWidget(), &owner);
            Click(window->findChild<QPushButton*>(button));
        });
        const DownloadWindowResult result =
            ShowDownloadDialog(&owner, shell.Languages(), "Torvesk", "Download it?",
                               server.Address("/setup.run"), file);
        EXPECT_EQ(result, std::string(button) == "btnDownload" ? DownloadWindowResult::Ok
                                                               : DownloadWindowResult::Cancel);
        // The window must be centred on its owner to within two pixels of Manhattan distance.
        EXPECT_LE((shownAt.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        // No TfrmDownload child remains on the owner once ShowDownloadDialog has returned.
        EXPECT_EQ(owner.findChild<TfrmDownload*>(), nullptr);
    }
    EXPECT_EQ(morvane::test::ReadFile(file), body);
}

TEST_F(DownloadWindow, MinimisingItMinimisesTheApplication) {
    QWidget owner;
    owner.show();
    TfrmDownload window(&owner, shell.Languages(), "Torvesk", "Download it?", "", file);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(owner.isMinimized());
    EXPECT_TRUE(window.isMinimized());
}

struct LanguageCase {
    int language;
    const char* download;
    const char* cancel;
    friend void PrintTo(const LanguageCase& c, std::ostream* os) {
        *os << "Language" << c.language;
    }
};

class DownloadWindowLanguage : public ShellQtTest,
                               public ::testing::WithParamInterface<LanguageCase> {
protected:
    // Reads the translation file from the source tree, so the shipped translations are the ones
    // checked.
    ShellApplication shell{{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                            std::string(translation::kBurnerBuiltInLanguage),
                            MORVANE_SOURCE_DIR "/shell/translation/data/Translate.sib"}};
};

// In every shipped language the buttons read their translation and stay
// side by side inside the window.
TEST_P(DownloadWindowLanguage, ButtonsFitTheirTexts) {
    const LanguageCase& c = GetParam();
    // Fails the test if the file does not accept the language number.
    ASSERT_TRUE(shell.Languages().SetActiveLanguage(c.language));
    // With an empty address and a bare file name, the window is only shown and never downloads.
    TfrmDownload window(nullptr, shell.Languages(), "Torvesk", "Download it?", "", "file");
    window.show();
    auto* download = window.findChild<QPushButton*>("btnDownload");
    auto* cancel = window.findChild<QPushButton*>("btnCancel");
    EXPECT_EQ(download->text(), QString::fromUtf8(c.download));
    EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancel));
    // Each button lies wholly inside the window and is at least 12 pixels wider than its text.
    for (QPushButton* button : {download, cancel}) {
        EXPECT_TRUE(window.rect().contains(button->geometry())) << button->text().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 12);
    }
    // Download's right edge lies left of Cancel's left edge, so the two buttons never overlap.
    EXPECT_LT(download->geometry().right(), cancel->geometry().left());
}

// Languages numbered 1 to 4, each with its expected button texts.
INSTANTIATE_TEST_SUITE_P(DownloadWindow, DownloadWindowLanguage,
                         ::testing::Values(LanguageCase{1, "Download and install", "Cancel"},
                                           LanguageCase{2, "Herunterladen und installieren",
                                                        "Abbrechen"},
                                           LanguageCase{3, "Télécharger et installer", "Annuler"},
                                           LanguageCase{4, "Descargar e instalar", "Cancelar"}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

} // namespace
} // namespace morvane::shell::qt::test
