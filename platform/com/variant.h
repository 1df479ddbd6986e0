// Automation values: VARIANT with its type tags, the argument block of a
// late-bound call (DISPPARAMS), exception information, and the call flags.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

struct IUnknown;
struct IDispatch;

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DISPID = int32_t;
using LCID = uint32_t;
using SCODE = int32_t;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12; // only with VT_BYREF
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// IDispatch::Invoke flags.
inline constexpr uint16_t DISPATCH_METHOD = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

// Special dispatch ids.
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID MEMBERID_NIL = DISPID_UNKNOWN;

struct VARIANT {
    VARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        int16_t iVal;           // VT_I2
        int32_t lVal;           // VT_I4
        float fltVal;           // VT_R4
        double dblVal;          // VT_R8
        uint8_t bVal;           // VT_UI1
        uint32_t ulVal;         // VT_UI4
        VARIANT_BOOL boolVal;   // VT_BOOL
        SCODE scode;            // VT_ERROR
        BSTR bstrVal;           // VT_BSTR
        IUnknown* punkVal;      // VT_UNKNOWN
        IDispatch* pdispVal;    // VT_DISPATCH
        int16_t* piVal;         // VT_BYREF|VT_I2
        int32_t* plVal;         // VT_BYREF|VT_I4
        float* pfltVal;         // VT_BYREF|VT_R4
        double* pdblVal;        // VT_BYREF|VT_R8
        uint8_t* pbVal;         // VT_BYREF|VT_UI1
        uint32_t* pulVal;       // VT_BYREF|VT_UI4
        VARIANT_BOOL* pboolVal; // VT_BYREF|VT_BOOL
        SCODE* pscode;          // VT_BYREF|VT_ERROR
        BSTR* pbstrVal;         // VT_BYREF|VT_BSTR
        IUnknown** ppunkVal;    // VT_BYREF|VT_UNKNOWN
        IDispatch** ppdispVal;  // VT_BYREF|VT_DISPATCH
        VARIANT* pvarVal;       // VT_BYREF|VT_VARIANT
        void* byref;            // any VT_BYREF
    };
};
using VARIANTARG = VARIANT;

// Arguments of IDispatch::Invoke. rgvarg holds the arguments in reverse
// order (the last argument first); the first cNamedArgs entries are the
// named ones, whose dispatch ids are in rgdispidNamedArgs.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    uint32_t cArgs;
    uint32_t cNamedArgs;
};

struct EXCEPINFO {
    uint16_t wCode;
    uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    uint32_t dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Sets vt to VT_EMPTY.
void VariantInit(VARIANT* pvarg);
// Frees what the value owns (BSTR, interface reference; nothing for
// VT_BYREF) and sets VT_EMPTY. DISP_E_BADVARTYPE for an unknown type.
HRESULT VariantClear(VARIANT* pvarg);
// Deep copy: clears the destination, copies BSTRs, adds interface
// references; by-reference values copy the pointer.
HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc);
// Converts to `vt` (not VT_BYREF): the numbers, VT_BOOL and VT_BSTR among
// each other, VT_DISPATCH/VT_UNKNOWN by QueryInterface; by-reference sources
// are read through. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when impossible.
// Destination and source may be the same variant.
HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, uint16_t wFlags, VARTYPE vt);

namespace morvane::com {

// Owns one VARIANT; cleared on destruction. Interface values hold their own
// reference; BSTRs are copied in.
class Variant : public VARIANT {
public:
    Variant() noexcept { VariantInit(this); }
    Variant(int32_t v) noexcept : Variant() { SetI4(v); }
    Variant(int16_t v) noexcept : Variant() {
        vt = VT_I2;
        iVal = v;
    }
    Variant(double v) noexcept : Variant() {
        vt = VT_R8;
        dblVal = v;
    }
    Variant(bool v) noexcept : Variant() {
        vt = VT_BOOL;
        boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // A copy of UTF-8 text; throws std::bad_alloc when memory runs out.
    explicit Variant(std::string_view utf8);
    explicit Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
    // A copy of a UTF-16 string (null gives a null BSTR value).
    explicit Variant(const OLECHAR* text);
    // Adds a reference.
    explicit Variant(IUnknown* unknown) noexcept;
    explicit Variant(IDispatch* dispatch) noexcept;
    Variant(const Variant& other);
    Variant(const VARIANT& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }

    // By-reference arguments: the variant points at the caller's storage.
    static Variant ByRef(int16_t* p) noexcept;
    static Variant ByRef(int32_t* p) noexcept;
    static Variant ByRef(double* p) noexcept;
    static Variant ByRef(BSTR* p) noexcept;
    static Variant ByRefBool(VARIANT_BOOL* p) noexcept;
    static Variant ByRef(VARIANT* p) noexcept;

    void clear() noexcept { VariantClear(this); }
    // Gives up ownership: the caller now owns what the value holds.
    VARIANT release() noexcept;
    VARIANT* Out() noexcept {
        clear();
        return this;
    }

private:
    void SetI4(int32_t v) noexcept {
        vt = VT_I4;
        lVal = v;
    }
};

} // namespace morvane::com
