/*
 * Maps lower-case letters of several scripts to upper case so names compare without regard to
 * case, and applies that mapping to each code point of a UTF-8 string, keeping undecodable bytes
 * as they are.
 */
#include "platform/registry/fold.h"

#include "platform/unicode/utf8.h"

namespace morvane::registry {

namespace {

// A lower-case letter of a run of (upper, lower) pairs starting at `first`.
bool IsLowerOfPairs(char32_t c, char32_t first, char32_t last) {
    // Pairs alternate upper, lower from `first`, so an odd offset is the lower letter: 0x101 has
    // offset 1 and folds to 0x100.
    return c >= first && c <= last && ((c - first) & 1u) == 1u;
}

} // namespace

char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    // Latin-1 Supplement
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // The range above skips 0xF7 and stops before 0xFF, which folds to 0x178 instead.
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
        // 0x3AD to 0x3AF fold to 0x388 to 0x38A.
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
        char32_t c = 0;
        const size_t len = unicode::DecodeUtf8(name, i, c);
        // When DecodeUtf8 reports length 0, the byte at i is copied unchanged and decoding resumes
        // at the next byte.
        if (len == 0) {
            out += name[i++];
            continue;
        }
        // A one-byte sequence is written back as a single char; longer ones are re-encoded from
        // the folded code point.
        if (len == 1)
            out += static_cast<char>(FoldCodePoint(c));
        else
            unicode::AppendUtf8(out, FoldCodePoint(c));
        i += len;
    }
    return out;
}

} // namespace morvane::registry
