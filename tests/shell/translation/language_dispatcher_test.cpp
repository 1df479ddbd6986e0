/*
 * Tests LanguageDispatcher. It loads text made of [Language] blocks, each followed by
 * [application/window] sections of KEY=VALUE lines, and numbers the languages from 1. It answers
 * Find and FindItems for the active language. The cases cover a missing file and choosing a stored
 * language number. They also cover fallback to built-in texts through SetTranslator and Text,
 * observers told of changes, and reloads with fewer or no languages.
 */
#include "shell/translation/language_dispatcher.h"

#include <gtest/gtest.h>

#include "shell/texts.h"
#include "tests/support/temp_folder.h"

namespace morvane::shell::translation {
namespace {

// Only English has lvFiles.Items and only Deutsch has a Credit line, so the tests can see that
// each lookup stays within the active language.
const char* const kThreeLanguages = "[Language]\nName=English\n"
                                    "[Ambrel/frmMain]\nIDS_6=Done.\nlvFiles.Items=Name:|Duration:\n"
                                    "[Language]\nName=Deutsch\nCredit=Anna\n"
                                    "[Ambrel/frmMain]\nIDS_6=Fertig.\n"
                                    "[Language]\nName=Français\n"
                                    "[Ambrel/frmMain]\nIDS_6=Terminé.\n";

constexpr TextId kDone{"Ambrel", "frmMain", "IDS_6", "The DVD has been created."};
// IDS_7 appears in no language, so Text must return this built-in English.
constexpr TextId kMissing{"Ambrel", "frmMain", "IDS_7", "Built-in seven."};

TEST(LanguageDispatcher, WithoutAFileOnlyTheBuiltInLanguageExists) {
    for (std::string_view name : {kConverterBuiltInLanguage, kBurnerBuiltInLanguage}) {
        LanguageDispatcher dispatcher{std::string(name)};
        const test::TempFolder folder;
        // The folder is empty, so the load fails; the dispatcher keeps its single built-in
        // language and has no file name.
        EXPECT_FALSE(dispatcher.LoadFile(folder / "Translate.sib"));
        EXPECT_EQ(dispatcher.LanguageCount(), 1);
        EXPECT_EQ(dispatcher.LanguageNames(), std::vector<std::string>{std::string(name)});
        EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
        EXPECT_FALSE(dispatcher.SetActiveLanguage(2));
        EXPECT_FALSE(dispatcher.Find("Ambrel", "frmMain", "IDS_6"));
        EXPECT_EQ(dispatcher.FileName(), "");
    }
}

struct StoredCase {
    int stored;
    int active;
    friend void PrintTo(const StoredCase& c, std::ostream* os) {
        *os << "stored " << c.stored << " gives " << c.active;
    }
};

class StartLanguage : public ::testing::TestWithParam<StoredCase> {};

// A stored number from 1 to the number of languages is applied; any other
// leaves language 1.
TEST_P(StartLanguage, FollowsTheStoredNumberWhenInRange) {
    const test::TempFolder folder;
    LanguageDispatcher dispatcher{std::string(kConverterBuiltInLanguage)};
    ASSERT_TRUE(dispatcher.LoadFile(folder.Write("Translate.sib", kThreeLanguages)));
    ASSERT_EQ(dispatcher.LanguageCount(), 3);
    dispatcher.ApplyStoredLanguage(GetParam().stored);
    EXPECT_EQ(dispatcher.ActiveLanguage(), GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(LanguageDispatcher, StartLanguage,
                         ::testing::Values(StoredCase{1, 1}, StoredCase{2, 2}, StoredCase{3, 3},
                                           StoredCase{4, 1}, StoredCase{0, 1}, StoredCase{-1, 1}),
                         [](const auto& info) {
                             const int stored = info.param.stored;
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so -1 becomes StoredMinus1.
                             return "Stored" + (stored < 0 ? "Minus" + std::to_string(-stored)
                                                           : std::to_string(stored));
                         });

TEST(LanguageDispatcher, AnswersTheActiveLanguageAndLeavesGapsToTheBuiltInText) {
    LanguageDispatcher dispatcher{std::string(kBurnerBuiltInLanguage)};
    // LoadText takes the file content directly; the second argument is the name used in problem
    // reports, as with v.sib below.
    dispatcher.LoadText(kThreeLanguages, "t.sib");
    EXPECT_EQ(dispatcher.LanguageNames(),
              (std::vector<std::string>{"English", "Deutsch", "Français"}));
    SetTranslator(&dispatcher);
    // Language 1 is active after loading, so Text gives English's Done. rather than the built-in
    // English of kDone.
    EXPECT_EQ(Text(kDone), "Done.");
    ASSERT_TRUE(dispatcher.SetActiveLanguage(2));
    EXPECT_EQ(Text(kDone), "Fertig.");
    EXPECT_EQ(Text(kMissing), "Built-in seven.");
    EXPECT_EQ(dispatcher.Credit(), "Anna");
    // Another application's window with the same name is another section.
    EXPECT_FALSE(dispatcher.Find("Torvesk", "frmMain", "IDS_6"));
    // Deutsch has no lvFiles.Items, and FindItems answers nullopt instead of borrowing English's
    // list.
    EXPECT_EQ(dispatcher.FindItems("Ambrel", "frmMain", "lvFiles.Items"), std::nullopt);
    ASSERT_TRUE(dispatcher.SetActiveLanguage(1));
    // The value Name:|Duration: is split at the bar into two items.
    EXPECT_EQ(dispatcher.FindItems("Ambrel", "frmMain", "lvFiles.Items"),
              (std::vector<std::string>{"Name:", "Duration:"}));
    // Cleared so that the global translator does not point at this dispatcher after the test ends.
    SetTranslator(nullptr);
}

TEST(LanguageDispatcher, ObserversHearEveryChangeUntilRemoved) {
    LanguageDispatcher dispatcher{std::string(kConverterBuiltInLanguage)};
    int heard = 0;
    int removedInside = 0;
    const int token = dispatcher.AddObserver([&] { ++heard; });
    int selfToken = 0;
    // selfToken is captured by reference, so the lambda removes itself using the token assigned
    // once AddObserver has returned.
    selfToken = dispatcher.AddObserver([&] {
        ++removedInside;
        dispatcher.RemoveObserver(selfToken);
    });
    // Counts are traced: LoadText and the switch to language 3 each notify, so heard reaches 2,
    // while the self-removing observer runs only on the first of them.
    dispatcher.LoadText(kThreeLanguages, "t.sib");
    EXPECT_TRUE(dispatcher.SetActiveLanguage(3));
    EXPECT_FALSE(dispatcher.SetActiveLanguage(9)); // no change, nobody told
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(removedInside, 1);
    dispatcher.RemoveObserver(token);
    // With the counting observer removed, this switch leaves heard at 2.
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(heard, 2);
}

TEST(LanguageDispatcher, ALoadWithFewerLanguagesFallsBackToLanguageOne) {
    LanguageDispatcher dispatcher{std::string(kConverterBuiltInLanguage)};
    dispatcher.LoadText(kThreeLanguages, "t.sib");
    ASSERT_TRUE(dispatcher.SetActiveLanguage(3));
    // Language 3 no longer exists after this load, so the active language drops to 1.
    dispatcher.LoadText("[Language]\nName=Only\n", "u.sib");
    EXPECT_EQ(dispatcher.ActiveLanguage(), 1);
    EXPECT_EQ(dispatcher.LanguageNames(), std::vector<std::string>{"Only"});
    // A file without any language leaves the built-in one.
    dispatcher.LoadText("# nothing\nbroken line\n", "v.sib");
    EXPECT_EQ(dispatcher.LanguageNames(),
              std::vector<std::string>{std::string(kConverterBuiltInLanguage)});
    ASSERT_EQ(dispatcher.Problems().size(), 1u);
    EXPECT_EQ(dispatcher.Problems()[0].Describe(), "v.sib:2: expected KEY=VALUE or [SECTION]");
}

} // namespace
} // namespace morvane::shell::translation
