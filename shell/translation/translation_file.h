// Reading the translation file "Translate.sib": a UTF-8 text of our own
// (described in FORMAT.md beside this header). Per language it holds a name,
// the translator's credit and the texts of every window by application,
// window and key; the dialog captions are the window "Shell/Dialogs".
//
// The reader is forgiving and bounded: a broken line is reported with the
// file name and line number and skipped, unknown keys are kept but never
// asked for, and a file above the size bound is refused unread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::shell::translation {

// One language of the file.
struct FileLanguage {
    std::string name;   // as the language list shows it
    std::string credit; // the translator's credit (lblAuthorName); may be empty
    // Texts by section ("Ambrel/frmMain") and key ("IDS_5", "btnConvert.Caption").
    // The values of ".Items" keys hold their items separated by line feeds.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> sections;

    // The text of KEY in SECTION, or nullptr.
    const std::string* Find(std::string_view section, std::string_view key) const;
};

// A line the reader skipped, or why the whole file was refused (line 0).
struct FileProblem {
    std::string file;
    int line = 0;
    std::string message;

    // "FILE:LINE: MESSAGE" (or "FILE: MESSAGE" without a line).
    std::string Describe() const;
};

struct TranslationFile {
    std::vector<FileLanguage> languages;
    std::vector<FileProblem> problems;
};

// Far above any real translation file, far below what could hurt.
inline constexpr size_t kMaxTranslationFileBytes = 8u << 20;
// A longer line is reported and skipped.
inline constexpr size_t kMaxTranslationLineBytes = 64u << 10;

// Reads the text of a translation file; NAME is used in the problems.
TranslationFile ParseTranslationText(std::string_view text, const std::string& name);

// Reads the file at PATH. A file that cannot be read, or is larger than
// MAXBYTES, gives no language and one problem.
TranslationFile ReadTranslationFile(const std::string& path,
                                    size_t maxBytes = kMaxTranslationFileBytes);

// The value of an ".Items" key as its items.
std::vector<std::string> SplitItems(std::string_view value);

} // namespace morvane::shell::translation
