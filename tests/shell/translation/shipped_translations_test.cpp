// The translation file we ship: it reads without a problem, has English and
// at least German, French and Spanish, and every language gives every text
// English gives.
#include <gtest/gtest.h>

#include <set>

#include "shell/translation/shell_texts.h"
#include "shell/translation/translation_file.h"

namespace morvane::shell::translation {
namespace {

// The file is parsed on the first call only and every test shares the result; the macro
// MORVANE_SHIPPED_TRANSLATIONS names the file to read.
const TranslationFile& Shipped() {
    static const TranslationFile file = ReadTranslationFile(MORVANE_SHIPPED_TRANSLATIONS);
    return file;
}

TEST(ShippedTranslations, ReadWithoutProblems) {
    // Each problem is reported on its own, so a single run lists every broken line instead of
    // stopping at the first.
    for (const FileProblem& problem : Shipped().problems)
        ADD_FAILURE() << problem.Describe();
    // ASSERT ends the test here, so languages[0] below is never read on a short list.
    ASSERT_GE(Shipped().languages.size(), 4u);
    EXPECT_EQ(Shipped().languages[0].name, "English");
    std::set<std::string> names;
    for (const FileLanguage& language : Shipped().languages)
        names.insert(language.name);
    for (const char* name : {"Deutsch", "Français", "Español"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(ShippedTranslations, EveryLanguageCoversEveryKeyOfEnglish) {
    // English is the reference every language is compared against; at() throws if no language was
    // read, which fails the test.
    const FileLanguage& english = Shipped().languages.at(0);
    size_t keys = 0;
    for (const FileLanguage& language : Shipped().languages) {
        for (const auto& [section, texts] : english.sections) {
            for (const auto& [key, text] : texts) {
                // The count covers lookups for all languages, English included, so the check at
                // the end only shows that English had at least one key.
                ++keys;
                const std::string* translated = language.Find(section, key);
                if (!translated) {
                    ADD_FAILURE() << language.name << " lacks [" << section << "] " << key;
                    continue;
                }
                // An empty translation is accepted only where the English text is empty too.
                EXPECT_FALSE(translated->empty() && !text.empty())
                    << language.name << " [" << section << "] " << key << " is empty";
                // An .Items value holds a list, so each language must have as many items as
                // English, e.g. three English items need three German ones.
                if (key.ends_with(".Items")) {
                    EXPECT_EQ(SplitItems(*translated).size(), SplitItems(text).size())
                        << language.name << " [" << section << "] " << key;
                }
            }
        }
        // Nothing beyond English either: a key only a translation has is a typo.
        for (const auto& [section, texts] : language.sections) {
            for (const auto& [key, text] : texts)
                EXPECT_TRUE(english.Find(section, key)) << language.name << " has [" << section
                                                        << "] " << key << " which English has not";
        }
    }
    EXPECT_GT(keys, 0u);
}

TEST(ShippedTranslations, EnglishDialogCaptionsAreTheBuiltInOnes) {
    const FileLanguage& english = Shipped().languages.at(0);
    // The section is "application/window", e.g. application Shell and window frToolBar give
    // "Shell/frToolBar".
    for (const TextId& id : kDialogTexts) {
        const std::string section = std::string(id.application) + "/" + std::string(id.window);
        const std::string* text = english.Find(section, id.key);
        ASSERT_NE(text, nullptr) << id.key;
        EXPECT_EQ(*text, id.english);
    }
    // The support hint prefix is looked up in the fixed section Shell/frToolBar.
    const std::string* hint = english.Find("Shell/frToolBar", kSupportHintPrefix.key);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(*hint, kSupportHintPrefix.english);
}

} // namespace
} // namespace morvane::shell::translation
