/*
 * Keeps each automation string in one malloc block: a 32-bit byte count, the UTF-16 units, then a
 * zero unit, with the BSTR pointing past the count. The Sys* functions build, measure and free
 * that block, and the UTF-8 helpers and the Bstr owner sit on top of them. Running out of memory
 * gives null from the C-style functions and std::bad_alloc from Bstr.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/unicode/utf16.h"

namespace {

// The header before the first unit: the length in bytes, without the
// terminating zero unit.
constexpr size_t kHeader = sizeof(uint32_t);
// The largest unit count whose header, text and terminator still fit in 32 bits, so the stored
// byte count cannot wrap.
constexpr uint32_t kMaxUnits = (UINT32_MAX - kHeader - sizeof(OLECHAR)) / sizeof(OLECHAR);

uint32_t* HeaderOf(BSTR bstr) {
    // The pointer handed out is the text, not the block start, so freeing and length reads step
    // back over the header here.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(bstr) - kHeader);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* pch, uint32_t len) {
    if (len > kMaxUnits)
        return nullptr;
    size_t bytes = size_t{len} * sizeof(OLECHAR);
    // For len 3: 4 header bytes, 6 text bytes and 2 for the zero unit, 12 in all.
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
    // Divides the stored byte count, e.g. 6 bytes give 3 units.
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

namespace morvane::com {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    return unicode::Utf8ToUtf16(utf8);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    return unicode::Utf16ToUtf8(utf16);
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
        // This guards the cast; SysAllocStringLen then refuses anything above kMaxUnits.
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
    // A null `text` yields a null Bstr by design, so only a failed allocation for real text
    // throws.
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
    // Copies by stored length, not up to the first zero, so embedded zero units survive.
    BSTR c = SysAllocStringLen(p_, SysStringLen(p_));
    if (!c)
        throw std::bad_alloc();
    return c;
}

} // namespace morvane::com
