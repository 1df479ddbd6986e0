// The shipped translation file against the applications' own text tables:
// its English is every table's built-in English, word for word, so a text
// added or changed in a program shows up here until the file (and with it
// every translation) follows.
#include <gtest/gtest.h>

#include <vector>

#include "burner/texts.h"
#include "converter/texts.h"
#include "shell/net/net_texts.h"
#include "shell/translation/language_dispatcher.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::translation {
namespace {

// Gathers the converter's full list, the burner texts listed here one by one, the network and
// support texts and kDialogTexts into the list both tests check. A burner text not listed here is
// not checked.
std::vector<TextId> ApplicationTexts() {
    namespace b = burner::texts;
    std::vector<TextId> texts(converter::texts::All());
    for (const TextId& id : {b::kEngineUnavailable,
                             b::kNoRecorder,
                             b::kNotADvdFolder,
                             b::kNoDisc,
                             b::kSpaceOnDisc,
                             b::kSpaceNeeded,
                             b::kWriteNotStarted,
                             b::kNoFolderGiven,
                             b::kFolderOnTheDisc,
                             b::kFolderMissing,
                             b::kBurnComplete,
                             b::kWriteFailed,
                             b::kNotEnoughRoom,
                             b::kEraseQuestion,
                             b::kDiscHoldsData,
                             b::kEraseWarning,
                             b::kCannotErase,
                             b::kDiscNotErasable,
                             b::kNotADvd,
                             b::kInsertWritableDvd,
                             b::kChooseFolderTitle,
                             b::kEraseFailed,
                             b::kRecorderUnusable,
                             b::kImageComplete,
                             b::kLabelWritten,
                             b::kFolderCannotBeImaged,
                             b::kProgressCaption,
                             b::kStop,
                             b::kClose})
        texts.push_back(id);
    texts.push_back(net::kNewerVersionQuestion);
    texts.push_back(kSupportHintPrefix);
    texts.insert(texts.end(), kDialogTexts.begin(), kDialogTexts.end());
    return texts;
}

TEST(ApplicationTexts, TheShippedEnglishIsEveryTablesBuiltInEnglish) {
    // The built-in language name is only a fallback; loading the shipped file makes language 1 its
    // English, which the next assertion confirms.
    LanguageDispatcher dispatcher{std::string(kConverterBuiltInLanguage)};
    ASSERT_TRUE(dispatcher.LoadFile(MORVANE_SHIPPED_TRANSLATIONS));
    ASSERT_EQ(dispatcher.LanguageName(1), "English");
    for (const TextId& id : ApplicationTexts()) {
        const auto text = dispatcher.Find(id.application, id.window, id.key);
        // A missing entry is reported and skipped, so one gap does not stop the check of the
        // remaining texts.
        if (!text) {
            ADD_FAILURE() << "Translate.sib lacks [" << id.application << "/" << id.window << "] "
                          << id.key;
            continue;
        }
        // The english field of each TextId is the reference the file must match.
        EXPECT_EQ(*text, id.english) << id.application << "/" << id.window << " " << id.key;
    }
}

// Every translation of every table's text exists (the file's own coverage
// test then holds each language to English).
TEST(ApplicationTexts, EveryLanguageTranslatesThem) {
    LanguageDispatcher dispatcher{std::string(kConverterBuiltInLanguage)};
    ASSERT_TRUE(dispatcher.LoadFile(MORVANE_SHIPPED_TRANSLATIONS));
    // Languages are numbered from 1, and language 1 is English, so the loop starts at 2 and
    // includes LanguageCount itself.
    for (int language = 2; language <= dispatcher.LanguageCount(); ++language) {
        ASSERT_TRUE(dispatcher.SetActiveLanguage(language));
        for (const TextId& id : ApplicationTexts()) {
            // Only presence is checked here; the wording of each language is not compared.
            const auto text = dispatcher.Find(id.application, id.window, id.key);
            EXPECT_TRUE(text) << dispatcher.LanguageName(language) << " lacks " << id.window << " "
                              << id.key;
        }
    }
}

} // namespace
} // namespace morvane::shell::translation
