// The translation dispatcher of one application: the languages of the
// translation file (or the built-in language alone), their 1-based numbers
// and names, and the active language. It answers the texts of the active
// language (shell::Translator), so installing it with shell::SetTranslator
// makes every shell::Text() follow the user's choice. Observers hear of every
// change of the active language or of the languages themselves; the window
// translators re-translate their windows from there.
//
// Lookups may come from any thread; changes are made by the user-interface
// thread and observers run on it.
#pragma once

#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/texts.h"
#include "shell/translation/translation_file.h"

namespace morvane::shell::translation {

// The built-in language names: the converter's data module and the burner's
// main window name theirs differently.
inline constexpr std::string_view kConverterBuiltInLanguage = "Language N1";
inline constexpr std::string_view kBurnerBuiltInLanguage = "English";

// The file name, in the installation's data folder.
inline constexpr std::string_view kTranslationFileName = "Translate.sib";

class LanguageDispatcher final : public Translator {
public:
    using Observer = std::function<void()>;

    explicit LanguageDispatcher(std::string builtInName);
    LanguageDispatcher(const LanguageDispatcher&) = delete;
    LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

    // Takes the languages of the file at PATH. A missing file changes nothing
    // and returns false. Otherwise the file's languages replace the current
    // ones (a file without any leaves the built-in language), the active
    // language goes back to 1 when its number no longer exists, observers
    // are told, and the skipped lines are in Problems().
    bool LoadFile(const std::string& path);
    // The same from text held in memory (NAME in the problems).
    void LoadText(std::string_view text, const std::string& name);

    // The file the languages came from; empty for the built-in language.
    std::string FileName() const;
    const std::vector<FileProblem>& Problems() const { return problems_; }

    int LanguageCount() const;
    // The name of language NUMBER (1-based); empty when there is none.
    std::string LanguageName(int number) const;
    std::vector<std::string> LanguageNames() const;
    int ActiveLanguage() const;
    // Makes language NUMBER active when 1 <= NUMBER <= LanguageCount() and
    // tells the observers; returns false (and changes nothing) otherwise.
    bool SetActiveLanguage(int number);
    // The start rule: a stored number in range becomes active; any other
    // leaves the active language as it is.
    void ApplyStoredLanguage(int stored);

    // The translator's credit of the active language (lblAuthorName).
    std::string Credit() const;

    // The active language's text of KEY in the window, or nullopt (the
    // caller then keeps its built-in text).
    std::optional<std::string> Find(std::string_view application, std::string_view window,
                                    std::string_view key) const override;
    // The same for the texts of an ".Items" key.
    std::optional<std::vector<std::string>>
    FindItems(std::string_view application, std::string_view window, std::string_view key) const;

    // Observers are called after each change; the token removes one.
    int AddObserver(Observer observer);
    void RemoveObserver(int token);

private:
    void Replace(TranslationFile file, std::string fileName);
    void Notify();

    const std::string builtInName_;
    mutable std::shared_mutex mutex_;
    std::vector<FileLanguage> languages_; // empty: the built-in language only
    std::string fileName_;
    int active_ = 1;
    std::vector<FileProblem> problems_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextToken_ = 1;
};

// Where the installation keeps the translation file:
// <prefix>/share/morvane/Translate.sib.
std::string TranslationFilePath();

// LoadTranslations: the dispatcher takes the installation's translation file
// when it exists; returns whether it did.
bool LoadTranslations(LanguageDispatcher& dispatcher);

} // namespace morvane::shell::translation
