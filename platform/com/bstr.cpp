#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The header before the first unit: the length in bytes, without the
// terminating zero unit.
constexpr size_t kHeader = sizeof(uint32_t);
constexpr uint32_t kMaxUnits = (UINT32_MAX - kHeader - sizeof(OLECHAR)) / sizeof(OLECHAR);

uint32_t* HeaderOf(BSTR bstr) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(bstr) - kHeader);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* pch, uint32_t len) {
    if (len > kMaxUnits)
        return nullptr;
    size_t bytes = size_t{len} * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(kHeader + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    uint32_t byteLength = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteLength, kHeader);
    auto* text = reinterpret_cast<OLECHAR*>(block + kHeader);
    if (pch)
        std::memcpy(text, pch, bytes);
    else
        std::memset(text, 0, bytes);
    text[len] = 0;
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz)
        return nullptr;
    size_t len = morvane::com::OlestrLen(psz);
    if (len > kMaxUnits)
        return nullptr;
    return SysAllocStringLen(psz, static_cast<uint32_t>(len));
}

void SysFreeString(BSTR bstr) {
    if (bstr)
        std::free(HeaderOf(bstr));
}

uint32_t SysStringByteLen(BSTR bstr) {
    if (!bstr)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, HeaderOf(bstr), kHeader);
    return bytes;
}

uint32_t SysStringLen(BSTR bstr) {
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

namespace morvane::com {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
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

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

// Decodes one code point at `i` (advancing it); malformed, overlong and
// surrogate encodings give U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t count = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        count = 1;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        count = 2;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        count = 3;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + count >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k <= count; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += count + 1;
    return c;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        AppendUtf16(out, DecodeUtf8(utf8, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

size_t OlestrLen(const OLECHAR* text) {
    if (!text)
        return 0;
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

BSTR BstrFromUtf8(std::string_view utf8) {
    try {
        std::u16string wide = Utf8ToUtf16(utf8);
        if (wide.size() > UINT32_MAX)
            return nullptr;
        return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string BstrToUtf8(const OLECHAR* text) {
    if (!text)
        return {};
    return Utf16ToUtf8(std::u16string_view(text, OlestrLen(text)));
}

Bstr::Bstr(std::string_view utf8) : p_(BstrFromUtf8(utf8)) {
    if (!p_)
        throw std::bad_alloc();
}

Bstr::Bstr(const OLECHAR* text) : p_(SysAllocString(text)) {
    if (text && !p_)
        throw std::bad_alloc();
}

Bstr::Bstr(const Bstr& other) : p_(other.Copy()) {}

Bstr& Bstr::operator=(const Bstr& other) {
    if (this != &other)
        reset(other.Copy());
    return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

BSTR Bstr::Copy() const {
    if (!p_)
        return nullptr;
    BSTR c = SysAllocStringLen(p_, SysStringLen(p_));
    if (!c)
        throw std::bad_alloc();
    return c;
}

} // namespace morvane::com
