// The texts users read, by application, window (or string-table owner) and
// key ("IDS_5", or a control's name). Each application names its texts once
// as TextId constants that carry the built-in English; Text() answers with
// the active translation's text when one is installed, else that English.
//
// The translation layer installs a Translator for the whole process; the
// cores only ever call Text(). A text is never compared by its key string
// outside the tables that define the constants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::shell {

struct TextId {
    std::string_view application; // "Ambrel", "Torvesk", "Shell"
    std::string_view window;      // "frmMain", "dmCommonData", ...
    std::string_view key;         // "IDS_5"
    std::string_view english;     // the built-in text

    friend constexpr bool operator==(const TextId& a, const TextId& b) {
        return a.application == b.application && a.window == b.window && a.key == b.key;
    }
};

// Answers texts of the active language.
class Translator {
public:
    virtual std::optional<std::string> Find(std::string_view application, std::string_view window,
                                            std::string_view key) const = 0;

protected:
    ~Translator() = default;
};

// Installs the process's translator (nullptr: built-in English only). The
// translator must outlive its installation.
void SetTranslator(const Translator* translator);
const Translator* ActiveTranslator();

// The text of `id` in the active language.
std::string Text(const TextId& id);

} // namespace morvane::shell
