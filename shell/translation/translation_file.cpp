/*
 * Parses the translation file into languages, each holding a name, a credit and window sections of
 * keyed texts, and reports broken lines instead of failing. ParseTranslationText strips a byte
 * order mark, cuts the text into numbered lines and feeds each one to a Reader. The Reader's state
 * (before any header, in a language header, in a window section, or after a bad header) decides
 * where each entry goes, and Finish names any language left unnamed. ReadTranslationFile checks
 * the file itself before parsing: it must exist, be a regular file, stay within the byte bound and
 * not change size. SplitItems turns an ".Items" value back into its list.
 */
#include "shell/translation/translation_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

namespace morvane::shell::translation {

namespace {

constexpr std::string_view kLanguageSection = "Language";
constexpr std::string_view kItemsSuffix = ".Items";

// Only space and tab count as blanks, so Trim and IsValidKey keep any other control character as
// part of the text.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds only ASCII A to Z, so "LANGUAGE" matches "language" but accented letters must match
// exactly; strings of different lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned min = 0, code = 0;
        // An ASCII byte stands alone; a lead byte gives the sequence length, the smallest code
        // point that length may encode, and its own payload bits.
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and passes; C0 80
        // gives 0, below 0x80, so that overlong form is refused.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Section names are "Application/Window": two non-empty names of letters,
// digits and underscores.
bool IsWindowSection(std::string_view name) {
    // "Ambrel/frmMain" passes; "/frmMain", "Ambrel/" and "a/b/c" fail, the last because only the
    // first slash may be a non-word character.
    const size_t slash = name.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && i != slash)
            return false;
    }
    return true;
}

// A key never holds '=' because the line is split at the first one; blanks and brackets are
// refused here.
bool IsValidKey(std::string_view key) {
    if (key.empty())
        return false;
    for (char c : key) {
        if (IsBlank(c) || c == '[' || c == ']')
            return false;
    }
    return true;
}

// Backslash escapes: \n line feed, \t tab, \s space, \\ backslash; with
// ITEMS, \| a bar inside an item and a bare | ends the item (items are
// joined with line feeds). Any other backslash stays as it is, so
// "Tools\Add Language..." reads as written.
std::string Unescape(std::string_view value, bool items) {
    std::string out;
    out.reserve(value.size());
    // Example with ITEMS: a\|b|c becomes "a|b", a line feed, then "c", which SplitItems returns as
    // two items.
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (items && c == '|') {
            out += '\n';
            continue;
        }
        // A backslash at the very end of the value is kept as a plain backslash.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[i + 1];
        switch (next) {
        case 'n':
            // Inside an items value a line feed would split the item, so \n gives a space there
            // instead.
            out += items ? ' ' : '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        case '\\':
            out += '\\';
            break;
        case '|':
            // Outside items, \| is kept as both characters.
            if (!items) {
                out += "\\|";
                break;
            }
            out += '|';
            break;
        // The continue skips the ++i below, so the character after the backslash is handled on the
        // next pass; a bare bar there still ends an item.
        default:
            out += '\\';
            continue; // the next character is read as itself
        }
        ++i;
    }
    return out;
}

class Reader {
public:
    // NAME is written into each problem as its file.
    explicit Reader(std::string name) : name_(std::move(name)) {}

    // Checks run in order: length, then UTF-8, then trimming. Comments start with # or ;, and the
    // value keeps any later '=' since only the first one splits the line.
    void Line(int number, std::string_view line) {
        if (line.size() > kMaxTranslationLineBytes)
            return Report(number, "line too long");
        if (!IsValidUtf8(line))
            return Report(number, "not UTF-8 text");
        line = Trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            return;
        if (line.front() == '[')
            return Section(number, line);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Report(number, "expected KEY=VALUE or [SECTION]");
        const std::string_view key = Trim(line.substr(0, equals));
        if (!IsValidKey(key))
            return Report(number, "malformed key");
        Entry(number, key, Trim(line.substr(equals + 1)));
    }

    // A language without a Name line is named by its position: an unnamed second [Language] block
    // becomes "Language N2".
    TranslationFile Finish() {
        for (size_t i = 0; i < file_.languages.size(); ++i) {
            if (file_.languages[i].name.empty())
                file_.languages[i].name = "Language N" + std::to_string(i + 1);
        }
        return std::move(file_);
    }

    void Report(int number, std::string message) {
        file_.problems.push_back({name_, number, std::move(message)});
    }

private:
    // None holds until the first header. Unknown follows a bad or misplaced header, and its
    // entries are then dropped silently because the header was already reported.
    enum class State { None, Language, Window, Unknown };

    void Section(int number, std::string_view line) {
        if (line.back() != ']') {
            state_ = State::Unknown;
            return Report(number, "malformed section header");
        }
        const std::string_view name = Trim(line.substr(1, line.size() - 2));
        // Each [Language] header, in any letter case, starts a new language, even when a language
        // of the same name came before.
        if (EqualsIgnoringCase(name, kLanguageSection)) {
            file_.languages.emplace_back();
            state_ = State::Language;
            return;
        }
        if (!IsWindowSection(name)) {
            state_ = State::Unknown;
            return Report(number, "malformed section header");
        }
        if (file_.languages.empty()) {
            state_ = State::Unknown;
            return Report(number, "section before the first [Language]");
        }
        // operator[] reuses an existing section, so a window repeated within one language merges
        // its keys, with later values replacing earlier ones.
        section_ = &file_.languages.back().sections[std::string(name)];
        state_ = State::Window;
    }

    void Entry(int number, std::string_view key, std::string_view value) {
        switch (state_) {
        case State::None:
            return Report(number, "entry before the first [Language]");
        case State::Unknown:
            return; // the header was reported
        case State::Language: {
            FileLanguage& language = file_.languages.back();
            if (EqualsIgnoringCase(key, "Name"))
                language.name = Unescape(value, false);
            else if (EqualsIgnoringCase(key, "Credit"))
                language.credit = Unescape(value, false);
            return; // other keys are ignored
        }
        // Keys ending in ".Items", matched case-sensitively, get item unescaping.
        case State::Window:
            (*section_)[std::string(key)] = Unescape(value, EndsWith(key, kItemsSuffix));
            return;
        }
    }

    std::string name_;
    TranslationFile file_;
    State state_ = State::None;
    // Points into the last language's sections; it is read only in State::Window, which each
    // window header sets afresh.
    std::map<std::string, std::string, std::less<>>* section_ = nullptr;
};

} // namespace

// Both maps compare with std::less<>, so string_view keys are looked up without building strings.
const std::string* FileLanguage::Find(std::string_view section, std::string_view key) const {
    auto found = sections.find(section);
    if (found == sections.end())
        return nullptr;
    auto text = found->second.find(key);
    return text == found->second.end() ? nullptr : &text->second;
}

std::string FileProblem::Describe() const {
    if (line > 0)
        return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

TranslationFile ParseTranslationText(std::string_view text, const std::string& name) {
    // A UTF-8 byte order mark at the very start is dropped so it does not stick to the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    Reader reader(name);
    int number = 0;
    // Lines are numbered from 1. A final line feed ends the last line without starting an empty
    // one, and a trailing carriage return is dropped, so CRLF text reads like LF text. Empty text
    // gives no lines and no languages.
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        reader.Line(number, line);
    }
    return reader.Finish();
}

TranslationFile ReadTranslationFile(const std::string& path, size_t maxBytes) {
    TranslationFile refused;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        refused.problems.push_back({path, 0, std::strerror(errno)});
        return refused;
    }
    if (!S_ISREG(info.st_mode)) {
        refused.problems.push_back({path, 0, "not a regular file"});
        return refused;
    }
    // The size is checked before the file is opened, so an oversized file is never read.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        refused.problems.push_back(
            {path, 0, "larger than " + std::to_string(maxBytes) + " bytes; not read"});
        return refused;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        refused.problems.push_back({path, 0, "cannot be read"});
        return refused;
    }
    // Read one byte beyond the size seen, in case the file grew meanwhile.
    std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    // Getting more bytes than stat reported means the file grew; a shorter read is parsed as far
    // as it got.
    if (text.size() > static_cast<size_t>(info.st_size)) {
        refused.problems.push_back({path, 0, "changed while being read"});
        return refused;
    }
    return ParseTranslationText(text, path);
}

// An empty value gives no items rather than one empty item; "a\nb" gives two items, and "a\n"
// gives "a" and an empty item.
std::vector<std::string> SplitItems(std::string_view value) {
    std::vector<std::string> items;
    if (value.empty())
        return items;
    while (true) {
        const size_t end = value.find('\n');
        items.emplace_back(value.substr(0, end));
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + 1);
    }
    return items;
}

} // namespace morvane::shell::translation
