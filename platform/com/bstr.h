// Automation strings: 16-bit code units (UTF-16), a 32-bit byte-length prefix
// before the first unit and a zero unit after the last. A null BSTR is a
// valid empty string. UTF-8 is converted at the edges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// A new BSTR holding a copy of the zero-terminated `psz`; null for a null
// `psz` or when memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
// A new BSTR of `len` units copied from `pch`, or zero-filled when `pch` is
// null; null when memory runs out.
BSTR SysAllocStringLen(const OLECHAR* pch, uint32_t len);
// Frees a BSTR; null is allowed.
void SysFreeString(BSTR bstr);
// Length in units (embedded zeros included); 0 for null.
uint32_t SysStringLen(BSTR bstr);
// Length in bytes; 0 for null.
uint32_t SysStringByteLen(BSTR bstr);

namespace morvane::com {

// UTF-8 <-> UTF-16. Strings carry file names, which are bytes: a byte that
// is not valid UTF-8 travels as a lone surrogate U+DC80..U+DCFF and comes
// back as the same byte, so any path survives the round trip unchanged
// (platform/unicode/utf16.h).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// A new BSTR from UTF-8 text; "" gives an empty (non-null) BSTR. Null only
// when memory runs out.
BSTR BstrFromUtf8(std::string_view utf8);
// UTF-8 text of a zero-terminated UTF-16 string (a BSTR or a literal); null
// gives "".
std::string BstrToUtf8(const OLECHAR* text);

// The zero-terminated length of a UTF-16 string; 0 for null.
size_t OlestrLen(const OLECHAR* text);

// Owns one BSTR (or null). Copies deep-copy; moves transfer.
class Bstr {
public:
    Bstr() noexcept = default;
    // Copies; throws std::bad_alloc when memory runs out.
    explicit Bstr(std::string_view utf8);
    explicit Bstr(const char* utf8) : Bstr(std::string_view(utf8 ? utf8 : "")) {}
    explicit Bstr(const OLECHAR* text);
    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Bstr& operator=(const Bstr& other);
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr() { SysFreeString(p_); }

    // Takes ownership of an existing BSTR.
    static Bstr Adopt(BSTR owned) noexcept {
        Bstr b;
        b.p_ = owned;
        return b;
    }

    BSTR get() const noexcept { return p_; }
    // Frees the current string and returns the slot for an [out] BSTR*.
    BSTR* Out() noexcept {
        reset();
        return &p_;
    }
    BSTR release() noexcept { return std::exchange(p_, nullptr); }
    void reset(BSTR owned = nullptr) noexcept {
        SysFreeString(p_);
        p_ = owned;
    }
    // A new BSTR copy for handing out ([out] results); null stays null.
    // Throws std::bad_alloc when memory runs out.
    BSTR Copy() const;

    bool IsNull() const noexcept { return p_ == nullptr; }
    uint32_t Length() const noexcept { return SysStringLen(p_); }
    std::u16string_view View() const noexcept { return {p_ ? p_ : u"", SysStringLen(p_)}; }
    std::string Utf8() const { return Utf16ToUtf8(View()); }

private:
    BSTR p_ = nullptr;
};

} // namespace morvane::com
