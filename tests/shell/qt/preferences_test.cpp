/*
 * Tests the preferences dialog against a shell application that has loaded the three-language
 * translation file. The fixture builds the dialog, gives it the guide, translation and editor
 * links, and shows it, so tests can find child widgets by object name and read their geometry.
 * Language switches go through the shell's Languages() object, and the relabelled widgets are read
 * straight afterwards. Clicks on link labels are checked against the opened list that the base
 * fixture records. The modal entry point ShowPreferences is driven from inside its own event loop
 * by OnNextModal.
 */
#include "shell/qt/preferences_window.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

class Preferences : public ShellQtTest {
protected:
    // Members are built after the base fixture has set up the private home and registry. The
    // translation file is written into that test folder, which makes language 1 English, language
    // 2 Deutsch and language 3 Español.
    ShellApplication shell{
        {"My Tool", "SOFTWARE\\Morvane\\Ambrel",
         std::string(translation::kConverterBuiltInLanguage),
         QString::fromStdString(Folder().Write("Translate.sib", kThreeLanguages))}};

    // The default links give each link label its own target, so a mix-up between labels shows up.
    // A false last field hides the guide link, as the test that passes false checks.
    std::unique_ptr<TfrmPreferences>
    Open(PreferencesLinks links = {
             "https://guide.example/", "https://translate.example/", "/opt/editor", {}, true}) {
        auto dialog =
            std::make_unique<TfrmPreferences>(nullptr, shell.Languages(), "My Tool", "1.2.3.4");
        dialog->SetLinks(links);
        // The dialog is shown so that geometry, sizeHint and isVisible describe a laid-out dialog.
        dialog->show();
        return dialog;
    }
};

// Each step's description starts 3 pixels right of its step label, in any
// language (the step labels' widths differ between languages).
TEST_F(Preferences, LaysTheStepsOutByTheWidthOfTheirLabelsInEveryLanguage) {
    auto dialog = Open();
    std::vector<int> englishLefts;
    // Language 1 runs first, so each step's English x is recorded before language 2 compares
    // against it by step index.
    for (int language : {1, 2}) {
        shell.Languages().SetActiveLanguage(language);
        for (int step = 1; step <= 6; ++step) {
            auto* label = dialog->findChild<QLabel*>(QString("lblStep%1").arg(step));
            auto* description = dialog->findChild<QLabel*>(QString("lblStep%1Desc").arg(step));
            ASSERT_TRUE(label && description);
            EXPECT_EQ(label->text(),
                      (language == 1 ? QString("Step %1:") : QString("Schritt %1:")).arg(step));
            EXPECT_EQ(label->width(), label->sizeHint().width()) << "autosized";
            EXPECT_EQ(description->x(), label->x() + label->width() + 3)
                << "language " << language << " step " << step;
            EXPECT_EQ(description->y(), label->y());
            if (language == 1)
                englishLefts.push_back(description->x());
            else
                EXPECT_GT(description->x(), englishLefts[step - 1]) << "Schritt is wider";
        }
    }
}

struct LinkCase {
    const char* label;
    std::string opens;
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }
};

class PreferencesLinksOpen : public Preferences, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(PreferencesLinksOpen, TheirAddress) {
    // The value is written before Open, so the subscription labels find it whenever they read it.
    SetMachineString(shell::kLinksKey, "Subscription", "https://links.example/subscribe");
    auto dialog = Open();
    auto* pages = dialog->findChild<QTabWidget*>("pcPreferences");
    auto* label = dialog->findChild<QLabel*>(GetParam().label);
    ASSERT_TRUE(pages && label);
    // Show the label's page, as the user would before clicking.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(label))
            pages->setCurrentIndex(i);
    }
    // Click needs a visible label; this fails the case if no page holds the label.
    ASSERT_TRUE(label->isVisible());
    Click(label);
    // Exactly one entry, so a click handled twice also fails.
    EXPECT_EQ(opened, std::vector<std::string>{GetParam().opens});
}

// The subject carries the title and version given to the dialog in Open, URL-encoded with %20 for
// spaces and %0D%0A for line breaks.
const std::string kSupportMail =
    "mailto:support@morvane.example.org?Subject=My%20Tool%20v%201.2.3.4"
    "&body=Hello%20Morvane%20Support%0D%0A%0D%0A%0D%0ABest%20regards";

// Each instance is named after its label, so a failure reads as, for example, TheirAddress/lblFAQ.
INSTANTIATE_TEST_SUITE_P(
    Preferences, PreferencesLinksOpen,
    ::testing::Values(LinkCase{"lblStep1Desc", "/opt/editor"},
                      LinkCase{"lblTranslateGuide", "https://translate.example/"},
                      LinkCase{"lblGuideLink", "https://guide.example/"},
                      LinkCase{"lblCaptionSubscription", "https://links.example/subscribe"},
                      LinkCase{"lblSubscriptionText", "https://links.example/subscribe"},
                      LinkCase{"lblSubscribeNow", "https://links.example/subscribe"},
                      LinkCase{"Label4", std::string(maker::kHomePage)},
                      LinkCase{"lblFAQ", std::string(maker::kFaqPage)},
                      LinkCase{"lblSupport", kSupportMail}, LinkCase{"lblStep6Mail", kSupportMail}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Preferences, ShowsTheProgramAndHidesTheGuideLinkWhenAsked) {
    // The links are short and the last field is false, which this test shows hides the guide link.
    auto dialog = Open({"g", "t", "", {}, false});
    EXPECT_EQ(dialog->findChild<QLabel*>("lblNameProgram")->text(), "My Tool");
    EXPECT_EQ(dialog->findChild<QLabel*>("lblVersion")->text(), "v 1.2.3.4");
    auto* pages = dialog->findChild<QTabWidget*>("pcPreferences");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0), "Language");
    // After switching to page 2, a false isVisible comes from the label itself and not from a
    // hidden page.
    pages->setCurrentIndex(2);
    EXPECT_FALSE(dialog->findChild<QLabel*>("lblGuideLink")->isVisible());
    EXPECT_EQ(dialog->findChild<QComboBox*>("cmbLanguage")->maxVisibleItems(), 15);
}

TEST_F(Preferences, AnEmptyEditorPathStillGoesToTheOpener) {
    auto dialog = Open({"g", "t", "", {}, true});
    Click(dialog->findChild<QLabel*>("lblStep1Desc"));
    // The empty editor path is passed on as an empty string; it is not dropped.
    EXPECT_EQ(opened, std::vector<std::string>{""});
}

// ShowPreferences runs the dialog modally; Close and Esc both end it with
// the modal result Cancel. The burner's form uses the dispatcher it is given.
TEST_F(Preferences, ShowPreferencesClosesWithCancelByButtonOrEsc) {
    QWidget owner;
    // This is queued before the blocking call, so the timer fires inside ShowPreferences' modal
    // loop and clicks Close there.
    OnNextModal([](QWidget* modal) { Click(modal->findChild<QPushButton*>("btnClose")); });
    EXPECT_EQ(ShowPreferences(&owner, "g", "t", "e", true), QDialog::Rejected);

    // This hub gets only the burner's built-in language and is passed explicitly to the second
    // overload.
    LanguageHub burnerLanguages{std::string(translation::kBurnerBuiltInLanguage)};
    QString listed;
    OnNextModal([&](QWidget* modal) {
        listed = modal->findChild<QComboBox*>("cmbLanguage")->itemText(0);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // The overload that takes a language hub; Esc ends it with Rejected, just as Close does.
    EXPECT_EQ(ShowPreferences(&owner, burnerLanguages, "g", "free", "t", "e"), QDialog::Rejected);
    EXPECT_EQ(listed, "English");
}

} // namespace
} // namespace morvane::shell::qt::test
