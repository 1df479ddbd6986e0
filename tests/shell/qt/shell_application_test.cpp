/*
 * Tests the shell application object built from an ApplicationSetup. It covers the language the
 * shell starts in, what happens without a translation file or with a broken one, the program-wide
 * settings it makes, the lock file that marks a running copy, and how RunProgram reports a
 * start-up error. Each test builds its own ShellApplication inside the private home and registry
 * from the base fixture. Most then open a preferences dialog on its language hub to see the
 * resulting texts. Language choices are written and read through TRegedit under the same user key
 * that the setup names.
 */
#include "shell/qt/shell_application.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "shell/qt/message_dialog.h"
#include "shell/qt/preferences_window.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

// The same key the setup below passes, so values written here are the ones the shell reads.
const char* const kUserKey = "SOFTWARE\\Morvane\\Ambrel";

// Only the translation file changes between tests; the title, key and built-in language stay
// fixed.
ApplicationSetup AmbrelSetup(const std::string& translations) {
    return {"Ambrel", kUserKey, std::string(translation::kConverterBuiltInLanguage),
            QString::fromStdString(translations)};
}

// store says whether LanguageIndex is written and stored is its value. language is the index
// expected to be active, and preferencesCaption is the dialog title in that language.
struct StartCase {
    const char* what;
    bool store;
    int stored;
    int language;
    const char* preferencesCaption;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }
};

class StartsInTheStoredLanguage : public ShellQtTest,
                                  public ::testing::WithParamInterface<StartCase> {};

// The stored "LanguageIndex" picks the language when it names one of the
// file's; the windows opened afterwards come up in it.
TEST_P(StartsInTheStoredLanguage, WhenTheFileHasIt) {
    const StartCase& c = GetParam();
    if (c.store)
        TRegedit(kUserKey).WriteInteger("LanguageIndex", c.stored);
    // Built after the value is written, so the start reads it.
    ShellApplication shell(AmbrelSetup(Folder().Write("Translate.sib", kThreeLanguages)));
    EXPECT_EQ(shell.Languages().LanguageCount(), 3);
    EXPECT_EQ(shell.Languages().ActiveLanguage(), c.language);

    TfrmPreferences dialog(nullptr, shell.Languages(), shell.Title(), shell.VersionText());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), c.preferencesCaption);
    auto* languages = dialog.findChild<QComboBox*>("cmbLanguage");
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->count(), 3);
    // The combo box counts from 0 while languages count from 1, so language 3 is item 2.
    EXPECT_EQ(languages->currentIndex(), c.language - 1);
}

// Values 4 and 0 lie outside 1..3 and fall back to language 1, the same as when nothing is stored.
INSTANTIATE_TEST_SUITE_P(ShellApplication, StartsInTheStoredLanguage,
                         ::testing::Values(StartCase{"Stored3", true, 3, 3, "Preferencias"},
                                           StartCase{"Stored2", true, 2, 2, "Einstellungen"},
                                           StartCase{"Stored4IsIgnored", true, 4, 1, "Preferences"},
                                           StartCase{"Stored0IsIgnored", true, 0, 1, "Preferences"},
                                           StartCase{"NothingStored", false, 0, 1, "Preferences"}),
                         [](const auto& info) { return std::string(info.param.what); });

class ShellApplicationTest : public ShellQtTest {};

TEST_F(ShellApplicationTest, WithoutATranslationFileOnlyTheBuiltInLanguageIsListed) {
    // The path does not exist, so the hub lists only the built-in language under its default name.
    ShellApplication shell(AmbrelSetup(Folder() / "no/Translate.sib"));
    EXPECT_EQ(shell.Languages().LanguageNames(), QStringList{"Language N1"});
    TfrmPreferences dialog(nullptr, shell.Languages(), shell.Title(), shell.VersionText());
    dialog.show();
    auto* languages = dialog.findChild<QComboBox*>("cmbLanguage");
    ASSERT_EQ(languages->count(), 1);
    EXPECT_EQ(languages->itemText(0), "Language N1");
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
}

// A broken line of the translation file is reported with its place and
// skipped; the program starts with everything else.
TEST_F(ShellApplicationTest, StartsDespiteABrokenLineInTheTranslationFile) {
    const std::string path = Folder().Write(
        "Translate.sib",
        "[Language]\nName=English\n[Language]\nName=Deutsch\n"
        "[Shell/frmPreferences]\nCaption Einstellungen\nbtnClose.Caption=Schließen\n");
    // Language 2 is chosen so that the Deutsch section's valid lines take effect.
    TRegedit(kUserKey).WriteInteger("LanguageIndex", 2);
    ShellApplication shell(AmbrelSetup(path));
    const auto& problems = shell.Languages().Dispatcher().Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Describe(), path + ":6: expected KEY=VALUE or [SECTION]");
    TfrmPreferences dialog(nullptr, shell.Languages(), shell.Title(), shell.VersionText());
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnClose")->text(), "Schließen");
}

TEST_F(ShellApplicationTest, NamesTheProgramAndStoresTheChosenLanguage) {
    ShellApplication shell(AmbrelSetup(Folder().Write("Translate.sib", kThreeLanguages)));
    // Current() points at the live instance; the start-up error test shows it is null once the
    // instance is gone.
    EXPECT_EQ(ShellApplication::Current(), &shell);
    EXPECT_EQ(QCoreApplication::applicationName(), "Ambrel");
    // The test program carries no version of its own.
    EXPECT_EQ(shell.VersionText(), "0.0.0.0");
    EXPECT_EQ(shell.MainCaption(), "Ambrel 0.0.0.0");
    // The application-wide font is set to 8 points while the shell is constructed.
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    EXPECT_FALSE(shell.WindowIcon().isNull());
    // The dispatcher answers shell::Text() for the whole program.
    EXPECT_EQ(ActiveTranslator(), &shell.Languages().Dispatcher());

    // StoreLanguage writes the active index, so the chosen 2 must read back.
    ASSERT_TRUE(shell.Languages().SetActiveLanguage(2));
    shell.StoreLanguage();
    EXPECT_EQ(TRegedit(kUserKey).ReadInteger("LanguageIndex", 0), 2);
}

TEST_F(ShellApplicationTest, MarksTheRunWithASharedLockOnTheMarkerFile) {
    ShellApplication shell(AmbrelSetup(Folder() / "Translate.sib"));
    const std::string marker = Folder() / "MORVANE.lock";
    // The marker lies in XDG_RUNTIME_DIR, which the base fixture points at the test folder.
    EXPECT_EQ(InstanceMarker::Path(), marker);
    const int fd = ::open(marker.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A second copy shares it; a setup asking for it alone learns one runs.
    EXPECT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    ::flock(fd, LOCK_UN);
    // A second marker in the same process still gets its shared lock.
    InstanceMarker second;
    EXPECT_TRUE(second.Held());
    const int probe = ::open(marker.c_str(), O_RDWR | O_CLOEXEC);
    // While shared locks are held, a non-blocking exclusive request fails.
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
    ::close(fd);
}

TEST_F(ShellApplicationTest, AStartUpErrorIsReportedAndTheProgramEndsNormally) {
    // A stored language of the wrong type cannot be read.
    TRegedit(kUserKey).WriteString("LanguageIndex", "three");
    std::vector<shell::Message> shown;
    ScopedMessagePresenter presenter([&](QWidget*, const shell::Message& message) {
        shown.push_back(message);
        return shell::MessageButton::Ok;
    });
    bool windowShown = false;
    // Construction fails before windowShown is set, and the error reaches the presenter installed
    // above.
    const int exitCode = RunProgram(nullptr, [&] {
        ShellApplication shell(AmbrelSetup(Folder() / "Translate.sib"));
        windowShown = true;
        return 3;
    });
    // The exit code is 0, not the callback's 3, because the callback never returns.
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(windowShown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, shell::MessageKind::Error);
    EXPECT_FALSE(shown[0].text.empty());
    // The failed instance is not left registered as current.
    EXPECT_EQ(ShellApplication::Current(), nullptr);
}

} // namespace
} // namespace morvane::shell::qt::test
