/*
 * Checks the window shown after a download. Its three advertising lines and its Learn more button
 * open the link stored under the machine's links key, or the maker's home page when no link is
 * stored, and its Continue button closes it. ShowFinishDownload is driven through ModalAnswer with
 * four ways of closing. Each way must return Rejected and place the window centred on its owner. A
 * parameterised suite loads every shipped language from the source tree's translation file and
 * measures that each text fits its place.
 */
#include "shell/qt/finish_download_window.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/download_test_support.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

// The first test expects exactly this string four times in opened, so all it needs is to differ
// from the home page.
constexpr const char* kConverterPage = "https://links.example/converter";

// Each test builds its own Torvesk application with the burner's built-in language. The
// translation file path lies in the test folder and is never written here, and the expected texts
// are the built-in English ones.
class FinishDownload : public ShellQtTest {
protected:
    ShellApplication shell{{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                            std::string(translation::kBurnerBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
};

// The three advertising lines and "Learn more..." open the converter's link
// and leave the window open; "Continue" closes it.
TEST_F(FinishDownload, LinesAndLearnMoreOpenTheConvertersPage) {
    // The link is stored before the window is built. The second test skips this and sees the home
    // page instead.
    SetMachineString(shell::kLinksKey, kConverterLinkName, kConverterPage);
    // show() rather than the modal ShowFinishDownload keeps the test in control while it clicks.
    TfrmFinishDownload window(nullptr, shell.Languages());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Thank you for downloading!");
    // The size is compared exactly, so any change to the form's layout shows up here.
    EXPECT_EQ(window.size(), QSize(361, 167));

    // Each line must exist, carry text and show a hand cursor. A click on a line adds one entry to
    // opened.
    for (const char* name : {"lblAdvert1", "lblAdvert2", "lblAdvert3"}) {
        auto* line = window.findChild<QLabel*>(name);
        ASSERT_NE(line, nullptr) << name;
        EXPECT_FALSE(line->text().isEmpty()) << name;
        EXPECT_EQ(line->cursor().shape(), Qt::PointingHandCursor) << name;
        Click(line);
    }
    auto* learnMore = window.findChild<QPushButton*>("btnLearnMore");
    EXPECT_EQ(learnMore->text(), "Learn more...");
    Click(learnMore);
    // Three line clicks plus one button click give four entries, all the same link.
    EXPECT_EQ(opened, std::vector<std::string>(4, kConverterPage));
    // None of those clicks closes the window.
    EXPECT_TRUE(window.isVisible());

    auto* continueButton = window.findChild<QPushButton*>("btnContinue");
    EXPECT_EQ(continueButton->text(), "Continue");
    EXPECT_TRUE(continueButton->isDefault());
    Click(continueButton);
    EXPECT_FALSE(window.isVisible());
    // Continue ends the dialog with Rejected, not Accepted.
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// No link is stored, so a line click falls back to the maker's home page, and that is the only
// entry.
TEST_F(FinishDownload, WithoutTheConvertersLinkTheHomePageOpens) {
    TfrmFinishDownload window(nullptr, shell.Languages());
    window.show();
    Click(window.findChild<QLabel*>("lblAdvert1"));
    EXPECT_EQ(opened, std::vector<std::string>{std::string(maker::kHomePage)});
}

// However the window is closed, its result is Cancel.
TEST_F(FinishDownload, ShowFinishDownloadAlwaysAnswersCancel) {
    // A visible owner at a known geometry gives a fixed centre to compare with below.
    QWidget owner;
    owner.setGeometry(60, 40, 500, 400);
    owner.show();
    // The four ways are the Continue button, Escape, close() and accept(). Even accept() must
    // still come back as Rejected.
    const std::function<void(QWidget*)> ways[] = {
        [](QWidget* window) { Click(window->findChild<QPushButton*>("btnContinue")); },
        [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); },
        [](QWidget* window) { window->close(); },
        [](QWidget* window) { static_cast<QDialog*>(window)->accept(); },
    };
    for (const auto& way : ways) {
        QRect shownAt;
        // Given the modal window named frmFinishDownload, the callback records its frame and then
        // closes it in the current way.
        ModalAnswer answer("frmFinishDownload", [&](QWidget* window) {
            shownAt = window->frameGeometry();
            way(window);
        });
        EXPECT_EQ(ShowFinishDownload(&owner, shell.Languages()), QDialog::Rejected);
        // The centres may differ by at most 2 pixels of Manhattan distance, which allows for
        // rounding when the window is centred.
        EXPECT_LE((shownAt.center() - owner.frameGeometry().center()).manhattanLength(), 2);
    }
    // No way of closing opens a link.
    EXPECT_TRUE(opened.empty());
}

// Unlike FinishDownload, this fixture reads the translation file in the source tree, so the real
// shipped languages are measured.
class FinishDownloadLanguage : public ShellQtTest, public ::testing::WithParamInterface<int> {
protected:
    ShellApplication shell{{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                            std::string(translation::kBurnerBuiltInLanguage),
                            MORVANE_SOURCE_DIR "/shell/translation/data/Translate.sib"}};
};

// In every shipped language the lines stay inside the picture above the
// separator and the buttons inside the window.
TEST_P(FinishDownloadLanguage, TextsFitTheWindow) {
    // The parameter is a language number. The test stops at once if the file lacks that language.
    ASSERT_TRUE(shell.Languages().SetActiveLanguage(GetParam()));
    TfrmFinishDownload window(nullptr, shell.Languages());
    window.show();
    EXPECT_NE(window.windowTitle(), "");
    const QRect separator = window.findChild<QFrame*>("bvlSeparator")->geometry();
    int bottom = 0;
    for (const char* name : {"lblAdvert1", "lblAdvert2", "lblAdvert3"}) {
        auto* line = window.findChild<QLabel*>(name);
        // A line must be tall enough for its wrapped text at its current width. It must also start
        // no higher than where the line before it ended.
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << name;
        EXPECT_GE(line->y(), bottom) << name;
        bottom = line->geometry().bottom();
        EXPECT_LE(line->geometry().right(), window.width()) << name;
    }
    // The last line must end above the separator.
    EXPECT_LT(bottom, separator.top());
    for (const char* name : {"btnLearnMore", "btnContinue"}) {
        auto* button = window.findChild<QPushButton*>(name);
        EXPECT_TRUE(window.rect().contains(button->geometry())) << name;
        // A button must be at least 12 pixels wider than its text in its own font.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 12);
    }
    // Learn more must end left of where Continue begins, so long translations cannot make the two
    // overlap.
    EXPECT_LT(window.findChild<QPushButton*>("btnLearnMore")->geometry().right(),
              window.findChild<QPushButton*>("btnContinue")->geometry().left());
}

// Languages 1 to 4 are run, and each case is named after its number, e.g. Language3.
INSTANTIATE_TEST_SUITE_P(FinishDownload, FinishDownloadLanguage, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Language" + std::to_string(info.param); });

} // namespace
} // namespace morvane::shell::qt::test
