/*
 * Checks ParseTranslationText, which turns translation text plus a file name into languages and
 * problems, and ReadTranslationFile, which does the same for a file on disk under a byte bound.
 * Value cases feed a small text and compare what Find returns in the last language. Broken-line
 * cases put one bad line fourth and expect a single "file:line: message" report while the lines
 * around it still load. Further tests cover language order and default names, broken headers, text
 * before the first [Language], the size bound, unreadable paths and SplitItems.
 */
#include "shell/translation/translation_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace morvane::shell::translation {
namespace {

struct TextCase {
    const char* what;
    std::string text;
    std::string section; // looked up in the last language
    std::string key;
    std::string expected;
    // Lets a failing case print as its `what` instead of its raw bytes.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }
};

class ReadsValues : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadsValues, AsWritten) {
    const TextCase& c = GetParam();
    // The name "t.sib" only appears in problem descriptions.
    const TranslationFile file = ParseTranslationText(c.text, "t.sib");
    // The streamed message is evaluated only on failure, so front() is read only when the list is
    // not empty.
    ASSERT_TRUE(file.problems.empty()) << file.problems.front().Describe();
    ASSERT_FALSE(file.languages.empty());
    // Each case here has one [Language], so the last language is the only one.
    const std::string* text = file.languages.back().Find(c.section, c.key);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TranslationFile, ReadsValues,
    ::testing::Values(
        TextCase{"plain", "[Language]\nName=X\n[Ambrel/frmMain]\nbtnConvert.Caption=Create DVD\n",
                 "Ambrel/frmMain", "btnConvert.Caption", "Create DVD"},
        TextCase{"spaces around key and value",
                 "[Language]\n  [ Ambrel/frmMain ]  \n  IDS_1   =   two  words  \n",
                 "Ambrel/frmMain", "IDS_1", "two  words"},
        TextCase{"escapes", "[Language]\n[Shell/frToolBar]\nIDS_1=\\sa\\nb\\tc\\\\d:\\s\n",
                 "Shell/frToolBar", "IDS_1", " a\nb\tc\\d: "},
        TextCase{
            "a lone backslash stays",
            "[Language]\n[Shell/frmPreferences]\nlblStep3Desc.Caption=Tools\\Add Language...\n",
            "Shell/frmPreferences", "lblStep3Desc.Caption", "Tools\\Add Language..."},
        TextCase{"items split at bars",
                 "[Language]\n[Ambrel/frmMain]\nlvFiles.Items=Name:|A\\|B|\n", "Ambrel/frmMain",
                 "lvFiles.Items", "Name:\nA|B\n"},
        TextCase{"the first equals sign splits", "[Language]\n[Ambrel/frmMain]\nIDS_2=a=b\n",
                 "Ambrel/frmMain", "IDS_2", "a=b"},
        TextCase{"byte-order mark and CR LF",
                 "\xEF\xBB\xBF[Language]\r\nName=X\r\n[Torvesk/frmMain]\r\nIDS_3=t\r\n",
                 "Torvesk/frmMain", "IDS_3", "t"},
        TextCase{"the later of two wins", "[Language]\n[Ambrel/frmMain]\nIDS_1=old\nIDS_1=new\n",
                 "Ambrel/frmMain", "IDS_1", "new"},
        TextCase{"UTF-8 text", "[Language]\n[Ambrel/frmMain]\nIDS_6=Größe: ¡Sí! 完成\n",
                 "Ambrel/frmMain", "IDS_6", "Größe: ¡Sí! 完成"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and '_', so "byte-order mark and CR LF" becomes
        // "byte_order_mark_and_CR_LF".
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TranslationFile, LanguagesKeepTheirOrderNamesAndCredits) {
    // The header matches in any letter case, '#' and ';' lines are comments, an empty Credit is
    // allowed and an unknown key in a language block raises no problem.
    const TranslationFile file = ParseTranslationText("# comment\n; comment\n"
                                                      "[Language]\nName=English\nCredit=\n"
                                                      "[language]\nName=Deutsch\nCredit=Anna\n"
                                                      "Unknown=ignored\n"
                                                      "[LANGUAGE]\n",
                                                      "t.sib");
    EXPECT_TRUE(file.problems.empty());
    // The empty [LANGUAGE] at the end still counts as a third language.
    ASSERT_EQ(file.languages.size(), 3u);
    EXPECT_EQ(file.languages[0].name, "English");
    EXPECT_EQ(file.languages[1].name, "Deutsch");
    EXPECT_EQ(file.languages[1].credit, "Anna");
    // A language without a name is still numbered and named for its place.
    EXPECT_EQ(file.languages[2].name, "Language N3");
}

struct BrokenCase {
    const char* what;
    std::string line;
    std::string message;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }
};

class ReportsBrokenLines : public ::testing::TestWithParam<BrokenCase> {};

// The broken line is the fourth; the lines around it are read as usual.
TEST_P(ReportsBrokenLines, WithFileAndLineAndSkipsThem) {
    const BrokenCase& c = GetParam();
    // The section is opened again after the bad line, so IDS_2 shows reading goes on even when the
    // bad line is a header.
    const std::string text = "[Language]\nName=English\n[Ambrel/frmMain]\n" + c.line +
                             "\n[Ambrel/frmMain]\nIDS_2=after\n";
    const TranslationFile file = ParseTranslationText(text, "/data/Translate.sib");
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].Describe(), "/data/Translate.sib:4: " + c.message);
    ASSERT_EQ(file.languages.size(), 1u);
    const std::string* after = file.languages[0].Find("Ambrel/frmMain", "IDS_2");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(*after, "after");
}

// "too_long" is a line of 70,006 bytes; every other case is a single line the parser cannot read
// as an entry or a header.
INSTANTIATE_TEST_SUITE_P(
    TranslationFile, ReportsBrokenLines,
    ::testing::Values(BrokenCase{"no_equals", "btnConvert.Caption Create DVD",
                                 "expected KEY=VALUE or [SECTION]"},
                      BrokenCase{"empty_key", "=value", "malformed key"},
                      BrokenCase{"key_with_space", "btn Convert=x", "malformed key"},
                      BrokenCase{"unclosed_header", "[Ambrel/frmMain", "malformed section header"},
                      BrokenCase{"header_without_window", "[Ambrel]", "malformed section header"},
                      BrokenCase{"not_utf8", "IDS_1=\xC3\x28", "not UTF-8 text"},
                      BrokenCase{"overlong_utf8", "IDS_1=\xC0\xAF", "not UTF-8 text"},
                      BrokenCase{"too_long", "IDS_1=" + std::string(70000, 'x'), "line too long"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TranslationFile, EntriesUnderABrokenHeaderAreSkippedWithOneReport) {
    const TranslationFile file = ParseTranslationText(
        "[Language]\n[Ambrel frmMain]\nIDS_1=lost\nIDS_2=lost\n[Ambrel/frmMain]\nIDS_3=kept\n",
        "t.sib");
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].line, 2);
    const FileLanguage& language = file.languages.at(0);
    // IDS_1 is absent even though a later, good header names the same section.
    EXPECT_EQ(language.Find("Ambrel/frmMain", "IDS_1"), nullptr);
    ASSERT_NE(language.Find("Ambrel/frmMain", "IDS_3"), nullptr);
}

TEST(TranslationFile, TextsBeforeTheFirstLanguageAreReported) {
    // The early entry and the early section give one report each, while IDS_1 beneath that section
    // is dropped without a report of its own, hence two problems and not three.
    const TranslationFile file =
        ParseTranslationText("Name=Nobody\n[Ambrel/frmMain]\nIDS_1=x\n[Language]\n", "t.sib");
    ASSERT_EQ(file.problems.size(), 2u);
    EXPECT_EQ(file.problems[0].Describe(), "t.sib:1: entry before the first [Language]");
    EXPECT_EQ(file.problems[1].Describe(), "t.sib:2: section before the first [Language]");
    ASSERT_EQ(file.languages.size(), 1u);
    // The language read afterwards has no sections, so the early section was not carried into it.
    EXPECT_TRUE(file.languages[0].sections.empty());
}

TEST(TranslationFile, ReadsAFileAndRefusesOneAboveTheBound) {
    const test::TempFolder folder;
    const std::string path = folder.Write("Translate.sib", "[Language]\nName=English\n");
    TranslationFile file = ReadTranslationFile(path);
    ASSERT_EQ(file.languages.size(), 1u);
    EXPECT_TRUE(file.problems.empty());

    file = ReadTranslationFile(path, 10);
    EXPECT_TRUE(file.languages.empty());
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0].line, 0);
    EXPECT_NE(file.problems[0].Describe().find("larger than 10 bytes"), std::string::npos);

    // A missing path and a folder path each give one problem and no languages.
    file = ReadTranslationFile(folder / "missing.sib");
    EXPECT_TRUE(file.languages.empty());
    EXPECT_EQ(file.problems.size(), 1u);
    file = ReadTranslationFile(folder.Path());
    EXPECT_TRUE(file.languages.empty());
    EXPECT_EQ(file.problems.size(), 1u);
}

TEST(TranslationFile, SplitsItems) {
    // Empty text gives no items rather than one empty item, while an empty line between items is
    // kept.
    EXPECT_EQ(SplitItems(""), std::vector<std::string>{});
    EXPECT_EQ(SplitItems("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(SplitItems("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

} // namespace
} // namespace morvane::shell::translation
