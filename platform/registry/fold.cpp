#include "platform/registry/fold.h"

namespace morvane::registry {

namespace {

// A lower-case letter of a run of (upper, lower) pairs starting at `first`.
bool IsLowerOfPairs(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last && ((c - first) & 1u) == 1u;
}

// Decodes one UTF-8 sequence at `s[i]`; returns its length, 0 when invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& out) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    size_t len;
    char32_t c;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    out = c;
    return len;
}

void EncodeUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // Latin-1 Supplement
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A
    if (IsLowerOfPairs(c, 0x100, 0x12F) || IsLowerOfPairs(c, 0x132, 0x137) ||
        IsLowerOfPairs(c, 0x14A, 0x177))
        return c - 1;
    if (IsLowerOfPairs(c, 0x139, 0x148) || IsLowerOfPairs(c, 0x179, 0x17E))
        return c - 1;
    // Latin Extended-B, the regular runs
    if (IsLowerOfPairs(c, 0x1CD, 0x1DC) || IsLowerOfPairs(c, 0x1DE, 0x1EF) ||
        IsLowerOfPairs(c, 0x1F8, 0x21F) || IsLowerOfPairs(c, 0x222, 0x233) ||
        IsLowerOfPairs(c, 0x246, 0x24F))
        return c - 1;
    // Greek
    if (IsLowerOfPairs(c, 0x3D8, 0x3EF))
        return c - 1;
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB))
        return c - 0x20;
    switch (c) {
    case 0x3C2:
        return 0x3A3; // final sigma
    case 0x3AC:
        return 0x386;
    case 0x3AD:
    case 0x3AE:
    case 0x3AF:
        return c - 0x25;
    case 0x3CC:
        return 0x38C;
    case 0x3CD:
    case 0x3CE:
        return c - 0x3F;
    default:
        break;
    }
    // Cyrillic
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (IsLowerOfPairs(c, 0x460, 0x481) || IsLowerOfPairs(c, 0x48A, 0x4BF) ||
        IsLowerOfPairs(c, 0x4D0, 0x52F))
        return c - 1;
    if (IsLowerOfPairs(c, 0x4C1, 0x4CE))
        return c - 1;
    if (c == 0x4CF)
        return 0x4C0;
    // Armenian
    if (c >= 0x561 && c <= 0x586)
        return c - 0x30;
    // Latin Extended Additional
    if (IsLowerOfPairs(c, 0x1E00, 0x1E95) || IsLowerOfPairs(c, 0x1EA0, 0x1EFF))
        return c - 1;
    // Full-width Latin
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    return c;
}

std::string FoldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c;
        size_t len = DecodeUtf8(name, i, c);
        if (len == 0) {
            out += name[i++];
            continue;
        }
        if (len == 1)
            out += static_cast<char>(FoldCodePoint(c));
        else
            EncodeUtf8(FoldCodePoint(c), out);
        i += len;
    }
    return out;
}

} // namespace morvane::registry
