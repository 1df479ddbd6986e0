/*
 * Tests the welcome dialog. The fixture builds a ShellApplication whose translation file path lies
 * in the test folder, and shows a TfrmWelcome built over that application's languages. One test
 * checks the fixed size, the label fonts, the safety text and the Continue button. A parameterized
 * test drives each picture/label pair with enter, leave and click events. It relies on the opened
 * list inherited from ShellQtTest to record each page the dialog asks to open.
 */
#include "shell/qt/welcome_window.h"

#include <QtGui/QEnterEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

class Welcome : public ShellQtTest {
protected:
    // The window is shown before any test body runs, so the size checks and hover events act on
    // the displayed dialog.
    Welcome() { window.show(); }
    // Declared before window because members are built in declaration order, and the window's
    // initializer calls shell.Languages().
    ShellApplication shell{{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                            std::string(translation::kBurnerBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    TfrmWelcome window{nullptr, shell.Languages(), "Torvesk"};
};

TEST_F(Welcome, IsTheFixedWindowWithThreePairsAndContinue) {
    EXPECT_EQ(window.windowTitle(), "Torvesk");
    EXPECT_EQ(window.size(), QSize(368, 210));
    for (const char* name : {"lblNews", "lblSubscribe", "lblForum"}) {
        auto* label = window.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->font().bold()) << name;
        EXPECT_FALSE(label->font().underline()) << name;
        EXPECT_EQ(label->font().pixelSize(), 16) << name;
    }
    auto* safety = window.findChild<QLabel*>("lblSafety");
    EXPECT_EQ(safety->text(),
              "This tool contains no spyware or adware. It's absolutely safe to install and run!!");
    auto* button = window.findChild<QPushButton*>("btnContinue");
    EXPECT_TRUE(button->isDefault());
    Click(button);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// One picture/label pair and the page a click on either should open. PrintTo makes gtest show the
// label rather than raw bytes when a case fails.
struct PairCase {
    const char* picture;
    const char* label;
    std::string opens;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.label; }
};

class WelcomePair : public Welcome, public ::testing::WithParamInterface<PairCase> {};

// Pointing at the picture or the label underlines the label; leaving keeps it
// bold only; a click on either opens the pair's page.
TEST_P(WelcomePair, HighlightsOnHoverAndOpensItsPage) {
    // Set before any click, because the subscription case in the Values list expects exactly this
    // address, read from the links key.
    SetMachineString(shell::kLinksKey, "Subscription", "https://links.example/subscribe");
    auto* label = window.findChild<QLabel*>(GetParam().label);
    for (const char* name : {GetParam().picture, GetParam().label}) {
        auto* widget = window.findChild<QLabel*>(name);
        ASSERT_NE(widget, nullptr) << name;
        // All three positions are the same point inside the widget; only the arrival of an enter
        // event matters here.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(label->font().underline()) << name;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
        EXPECT_TRUE(label->font().bold());
        EXPECT_FALSE(label->font().underline()) << name;
        // Each of the two widgets is clicked once, so opened must hold the pair's page exactly
        // twice.
        Click(widget);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{GetParam().opens, GetParam().opens}));
}

// Each case is named after its label, giving test names such as
// Welcome/WelcomePair.HighlightsOnHoverAndOpensItsPage/lblNews.
INSTANTIATE_TEST_SUITE_P(
    Welcome, WelcomePair,
    ::testing::Values(PairCase{"imgNews", "lblNews", std::string(maker::kNewsPage)},
                      PairCase{"imgSubscribe", "lblSubscribe", "https://links.example/subscribe"},
                      PairCase{"imgForum", "lblForum", std::string(maker::kForumPage)}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace morvane::shell::qt::test
