/*
 * Converts registry values between the morvane-reg command-line text and the Value struct, and
 * renders them for get and export. ParseTypeName and ParseValue turn the TYPE and DATA arguments
 * of set into a Value, using ParseDWord and HexDigit to read numbers. PlainText and ExportLine go
 * the other way, and Quoted escapes names and strings on export lines. ExportTree walks a key
 * depth-first and writes, for each key, a bracketed header, its value lines and a blank line
 * before it recurses into the subkeys.
 */
#include "platform/registry/tools/reg_format.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/registry/fold.h"

namespace morvane::registry::tool {

namespace {

// Wraps text in double quotes. Quote, backslash, LF, CR and tab are escaped by letter, and any
// other C0 byte or DEL becomes \x with two lower-case hex digits, so byte 0x01 becomes \x01. Bytes
// from 0x80 up pass through unchanged, so UTF-8 text stays readable.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Returns the value 0..15 of one ASCII hex digit of either case, or -1 for any other character;
// callers treat -1 as a rejection.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> ParseDWord(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // The hex branch is taken only when something follows 0x. A bare "0x" falls to the decimal
    // branch, where strtoll stops at the x and the nonzero *end rejects it. The HexDigit test on
    // s[2] refuses a sign or space that strtoull would otherwise accept, and values above
    // 0xFFFFFFFF are refused. So "0x1A" gives 26 and "0x-1" fails.
    if (text.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        unsigned long long v = std::strtoull(s + 2, &end, 16);
        if (errno || *end || v > 0xFFFFFFFFull || HexDigit(s[2]) < 0)
            return std::nullopt;
        return static_cast<uint32_t>(v);
    }
    long long v = std::strtoll(s, &end, 10);
    // The accepted range covers both the signed and the unsigned 32-bit readings of a number. An
    // ERANGE from strtoll, or any character left after the digits, rejects the text.
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
        return std::nullopt;
    // strtoll also skips leading whitespace and accepts '+', so the first character must be a
    // digit or a minus sign.
    if (!(s[0] == '-' || (s[0] >= '0' && s[0] <= '9')))
        return std::nullopt;
    // Negative numbers wrap to their two's complement: "-1" stores 0xFFFFFFFF and "-2147483648"
    // stores 0x80000000.
    return static_cast<uint32_t>(v);
}

} // namespace

std::optional<ValueType> ParseTypeName(std::string_view name) {
    // The prefix test rfind(..., 0) == 0 removes one leading REG_ from the folded name, so
    // REG_DWORD and DWORD both match. Anything else yields nullopt.
    std::string n = FoldName(name);
    if (n.rfind("REG_", 0) == 0)
        n.erase(0, 4);
    if (n == "DWORD")
        return ValueType::DWord;
    if (n == "SZ")
        return ValueType::String;
    if (n == "MULTI_SZ")
        return ValueType::MultiString;
    if (n == "BINARY")
        return ValueType::Binary;
    return std::nullopt;
}

const char* TypeKeyword(ValueType type) {
    switch (type) {
    case ValueType::DWord:
        return "dword";
    case ValueType::String:
        return "sz";
    case ValueType::MultiString:
        return "multi_sz";
    case ValueType::Binary:
        return "binary";
    }
    // Reached only for a ValueType outside the four named cases.
    return "?";
}

errors::Result<Value> ParseValue(ValueType type, const std::vector<std::string>& data) {
    Value v;
    v.type = type;
    // Every type except multi_sz needs exactly one DATA argument. multi_sz accepts any count, and
    // zero arguments give an empty list.
    if (type != ValueType::MultiString && data.size() != 1)
        return errors::Fail(std::string("type ") + TypeKeyword(type) +
                            " takes exactly one DATA argument");
    switch (type) {
    case ValueType::DWord: {
        auto d = ParseDWord(data[0]);
        if (!d)
            return errors::Fail(
                "not a 32-bit number: \"" + data[0] +
                "\" (decimal from -2147483648 to 4294967295, or 0x followed by hex digits)");
        v.dword = *d;
        break;
    }
    case ValueType::String:
        v.string = data[0];
        break;
    case ValueType::MultiString:
        v.strings = data;
        break;
    case ValueType::Binary: {
        // high holds the first digit of a pending byte, or -1 between bytes. Separators may appear
        // anywhere between bytes, even repeated or leading, but not between the two digits of one
        // byte. So "01, ff" yields 01 ff while "0 1ff" fails, and an empty DATA string yields zero
        // bytes.
        int high = -1;
        for (char c : data[0]) {
            if (c == ' ' || c == ',' || c == ':') {
                if (high >= 0)
                    return errors::Fail("binary data must hold whole bytes (two hex digits each)");
                continue;
            }
            int d = HexDigit(c);
            if (d < 0)
                return errors::Fail("not a hex digit in binary data: '" + std::string(1, c) + "'");
            if (high < 0) {
                high = d;
            } else {
                v.binary.push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        // An odd trailing digit, as in "01f", leaves high set and fails here.
        if (high >= 0)
            return errors::Fail("binary data must hold whole bytes (two hex digits each)");
        break;
    }
    }
    return v;
}

std::string PlainText(const Value& value) {
    switch (value.type) {
    case ValueType::DWord:
        // A dword prints as unsigned decimal, so a value set as -1 reads back as 4294967295.
        return std::to_string(value.dword);
    case ValueType::String:
        return value.string;
    case ValueType::MultiString: {
        std::string out;
        // Strings are joined by newlines, so an empty list and a list holding one empty string
        // both print as nothing.
        for (size_t i = 0; i < value.strings.size(); ++i)
            out += (i ? "\n" : "") + value.strings[i];
        return out;
    }
    case ValueType::Binary: {
        std::string out;
        char buf[4];
        for (uint8_t b : value.binary) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            out += buf;
        }
        return out;
    }
    }
    return {};
}

std::string ExportLine(std::string_view name, const Value& value) {
    // An empty name is written as a bare @.
    std::string line = name.empty() ? "@" : Quoted(name);
    line += '=';
    switch (value.type) {
    case ValueType::DWord: {
        char buf[16];
        // The value is written as eight zero-padded lower-case hex digits, so 42 becomes
        // dword:0000002a. The 16-byte buffer holds the 6-character prefix, the 8 digits and the
        // terminator.
        std::snprintf(buf, sizeof buf, "dword:%08x", value.dword);
        line += buf;
        break;
    }
    case ValueType::String:
        line += Quoted(value.string);
        break;
    case ValueType::MultiString:
        line += "multi_sz:";
        for (size_t i = 0; i < value.strings.size(); ++i)
            line += (i ? "," : "") + Quoted(value.strings[i]);
        break;
    case ValueType::Binary: {
        line += "hex:";
        char buf[4];
        // Bytes are joined by commas with no trailing comma, and empty data gives just hex:.
        for (size_t i = 0; i < value.binary.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", value.binary[i]);
            line += (i ? "," : "") + std::string(buf);
        }
        break;
    }
    }
    return line;
}

void ExportTree(const Key& key, std::ostream& out) {
    // A key with an empty path prints as the bare RootName text in brackets, with no backslash.
    out << '[' << RootName(key.GetRoot()) << (key.Path().empty() ? "" : "\\") << key.Path()
        << "]\n";
    for (const auto& name : key.ValueNames()) {
        // A listed value that does not read back is skipped rather than failing the export.
        if (auto v = key.GetValue(name))
            out << ExportLine(name, *v) << '\n';
    }
    out << '\n';
    // Child paths are joined with a backslash and reopened from the root. A subkey that fails to
    // open is skipped along with its whole subtree. The result is a pre-order listing in
    // SubkeyNames order.
    for (const auto& sub : key.SubkeyNames()) {
        std::string path = key.Path().empty() ? sub : key.Path() + "\\" + sub;
        if (auto child = Key::Open(key.GetRoot(), path))
            ExportTree(*child, out);
    }
}

} // namespace morvane::registry::tool
