/*
 * Implements the VARIANT functions for a fixed set of base types and the owning wrapper Variant on
 * top of them. VariantChangeType first reads a by-reference source into a borrowed view with
 * ReadThrough. It then picks a path by source and target type: numbers pass through a double
 * (NumberOf, then NumberToTarget), numbers become text through NumberText, and text becomes a
 * number through TextToTarget. Copy and conversion build their result in a local VARIANT and store
 * it only after clearing the destination succeeds. The Variant members route through VariantCopy
 * and VariantClear and turn E_OUTOFMEMORY into std::bad_alloc.
 */
#include "platform/com/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

namespace {

// VT_VARIANT is not listed, so IsValidType accepts it only with VT_BYREF.
bool IsKnownBase(VARTYPE base) {
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI1:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

// A reference must point at a VARIANT or at a known base that carries a value. For example
// VT_I4|VT_BYREF passes, while VT_NULL|VT_BYREF and a plain VT_VARIANT (12) fail.
bool IsValidType(VARTYPE vt) {
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (IsKnownBase(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return IsKnownBase(vt);
}

// VT_BOOL counts as a number: NumberOf reads it as -1 or 0, and NumberToTarget turns any non-zero
// number into VARIANT_TRUE.
bool IsNumeric(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_UI1:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

// A non-owning view of the value a variant holds, reading through VT_BYREF.
// False when the variant is malformed (a null or unknown reference).
bool ReadThrough(const VARIANT& src, VARIANT& view) {
    // The view copies the referenced value without copying a BSTR or adding an interface
    // reference, so it must never be cleared, and it lives only as long as the referenced storage.
    // A chain of more than four VT_VARIANT references, or one that loops, ends in false.
    const VARIANT* v = &src;
    // A VARIANT by reference may itself hold a reference; follow a few.
    for (int depth = 0; depth < 4; ++depth) {
        if (!(v->vt & VT_BYREF)) {
            view = *v;
            // A direct value passes only with a known base tag, so a plain VT_VARIANT is rejected
            // here.
            return IsKnownBase(v->vt);
        }
        if (!v->byref)
            return false;
        VARTYPE base = v->vt & ~VT_BYREF;
        if (base == VT_VARIANT) {
            v = v->pvarVal;
            continue;
        }
        // Zeroing first leaves the unused union bytes at zero before the single member is filled
        // in.
        VariantInit(&view);
        view.vt = base;
        switch (base) {
        case VT_I2:
            view.iVal = *v->piVal;
            break;
        case VT_I4:
            view.lVal = *v->plVal;
            break;
        case VT_R4:
            view.fltVal = *v->pfltVal;
            break;
        case VT_R8:
            view.dblVal = *v->pdblVal;
            break;
        case VT_BSTR:
            view.bstrVal = *v->pbstrVal;
            break;
        case VT_DISPATCH:
            view.pdispVal = *v->ppdispVal;
            break;
        case VT_UNKNOWN:
            view.punkVal = *v->ppunkVal;
            break;
        case VT_ERROR:
            view.scode = *v->pscode;
            break;
        case VT_BOOL:
            view.boolVal = *v->pboolVal;
            break;
        case VT_UI1:
            view.bVal = *v->pbVal;
            break;
        case VT_UI4:
            view.ulVal = *v->pulVal;
            break;
        // VT_EMPTY, VT_NULL and unknown bases by reference end here; VT_VARIANT was followed
        // above.
        default:
            return false;
        }
        return true;
    }
    return false;
}

// The result is exact for every integer type, including VT_UI4. Any non-zero boolVal gives -1.0,
// and non-numeric types give 0.0.
double NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_BOOL:
        return v.boolVal ? -1.0 : 0.0;
    case VT_UI1:
        return v.bVal;
    case VT_UI4:
        return v.ulVal;
    default:
        return 0.0;
    }
}

template <class I> HRESULT ToInteger(double d, VARTYPE vt, I& out) {
    if (vt != VT_R4 && vt != VT_R8) {
        // Integers and booleans are exact in a double.
    } else {
        if (!std::isfinite(d))
            return DISP_E_OVERFLOW;
        d = std::nearbyint(d); // halves to even, as automation rounds
    }
    // The check runs after rounding: -1.0 overflows VT_UI1 and VT_UI4, and 4294967295 is exact in
    // a double, so it still fits VT_UI4.
    if (d < static_cast<double>(std::numeric_limits<I>::min()) ||
        d > static_cast<double>(std::numeric_limits<I>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<I>(d);
    return S_OK;
}

// vt is set before the outcome is known, so a caller's VariantClear on failure sees a numeric tag
// that owns nothing. `from` only decides whether ToInteger rounds.
HRESULT NumberToTarget(double d, VARTYPE from, VARTYPE to, VARIANT& out) {
    out.vt = to;
    switch (to) {
    case VT_I2:
        return ToInteger(d, from, out.iVal);
    case VT_I4:
        return ToInteger(d, from, out.lVal);
    case VT_UI1:
        return ToInteger(d, from, out.bVal);
    case VT_UI4:
        return ToInteger(d, from, out.ulVal);
    case VT_R8:
        out.dblVal = d;
        return S_OK;
    case VT_R4:
        // Finite values beyond the float range fail, for example 1e39. Infinities and NaN pass
        // through as their float forms.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        return S_OK;
    case VT_BOOL:
        // NaN compares unequal to zero, so it gives VARIANT_TRUE.
        out.boolVal = d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// %g drops trailing zeros, so 2.5 gives "2.5" and 1e20 gives "1e+20". VT_R4 keeps 7 significant
// digits and VT_R8 keeps 15. VT_I2, VT_I4 and VT_UI1 are exact integers, so %.0f prints -7 as
// "-7".
std::string NumberText(const VARIANT& v) {
    char buffer[64];
    switch (v.vt) {
    case VT_BOOL:
        return v.boolVal ? "True" : "False";
    case VT_R4:
        std::snprintf(buffer, sizeof buffer, "%.7g", double{v.fltVal});
        break;
    case VT_R8:
        std::snprintf(buffer, sizeof buffer, "%.15g", v.dblVal);
        break;
    case VT_UI4:
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(v.ulVal));
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "%.0f", NumberOf(v));
        break;
    }
    return buffer;
}

// Only ASCII capitals in `a` are folded, so `b` must already be lower case.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i])
            return false;
    }
    return true;
}

// Spaces and tabs are trimmed, but no other blanks. For a VT_BOOL target, "true" or "false" in any
// case is tried first. Other text must parse whole as a number and is converted like an R8 source:
// "1" gives VARIANT_TRUE, "2.5" to VT_I4 gives 2, and "12abc" or blank text gives
// DISP_E_TYPEMISMATCH.
HRESULT TextToTarget(BSTR text, VARTYPE to, VARIANT& out) {
    std::string s = morvane::com::BstrToUtf8(text);
    size_t first = s.find_first_not_of(" \t");
    size_t last = s.find_last_not_of(" \t");
    // All-blank text has no first non-blank, and becomes empty.
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    if (to == VT_BOOL) {
        if (EqualsIgnoringCase(s, "true")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsIgnoringCase(s, "false")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_FALSE;
            return S_OK;
        }
    }
    if (s.empty())
        return DISP_E_TYPEMISMATCH;
    errno = 0;
    char* end = nullptr;
    // strtod follows the current C locale's decimal point and also accepts forms such as "inf". An
    // infinity later overflows an integer target in ToInteger.
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        return DISP_E_TYPEMISMATCH;
    // Only overflow to infinity is refused here: "1e400" gives DISP_E_OVERFLOW, while "1e-400"
    // gives about 0.
    if (errno == ERANGE && std::isinf(d))
        return DISP_E_OVERFLOW;
    // Passing VT_R8 as the source makes integer targets round.
    return NumberToTarget(d, VT_R8, to, out);
}

} // namespace

// Zeroing the whole struct leaves the reserved words and every union pointer null. A null argument
// is ignored.
void VariantInit(VARIANT* pvarg) {
    if (!pvarg)
        return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

// An unknown tag leaves the variant untouched. By-reference values own nothing, so for them only
// the tag is reset.
HRESULT VariantClear(VARIANT* pvarg) {
    if (!pvarg)
        return E_INVALIDARG;
    if (!IsValidType(pvarg->vt))
        return DISP_E_BADVARTYPE;
    switch (pvarg->vt) {
    case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
    case VT_UNKNOWN:
        if (pvarg->punkVal)
            pvarg->punkVal->Release();
        break;
    case VT_DISPATCH:
        if (pvarg->pdispVal)
            pvarg->pdispVal->Release();
        break;
    default:
        break;
    }
    VariantInit(pvarg);
    return S_OK;
}

// The copy is complete (string duplicated, reference added) before the destination is cleared. On
// out-of-memory the destination keeps its value. Copying a variant onto itself returns early,
// because clearing the destination first would free the source's string.
HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc) {
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!IsValidType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy = *pvargSrc;
    if (copy.vt == VT_BSTR && copy.bstrVal) {
        // Copying by length keeps the whole BSTR, embedded null characters included.
        copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (copy.vt == VT_UNKNOWN && copy.punkVal) {
        copy.punkVal->AddRef();
    } else if (copy.vt == VT_DISPATCH && copy.pdispVal) {
        copy.pdispVal->AddRef();
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The copy's string or reference is given back when the destination cannot be cleared.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

// wFlags is ignored. Destination and source may be the same variant: `out` holds its own string
// copy or reference before the destination is cleared.
HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, uint16_t, VARTYPE vt) {
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (!IsValidType(pvarSrc->vt))
        return DISP_E_BADVARTYPE;
    if ((vt & VT_BYREF) || !IsKnownBase(vt))
        return DISP_E_BADVARTYPE;
    VARIANT src;
    if (!ReadThrough(*pvarSrc, src))
        return DISP_E_TYPEMISMATCH;

    VARIANT out;
    VariantInit(&out);
    HRESULT hr = S_OK;
    // Same type is a deep copy of the view, so a by-reference source yields an owned value.
    if (src.vt == vt) {
        hr = VariantCopy(&out, &src);
    } else if (src.vt == VT_NULL || src.vt == VT_ERROR || vt == VT_NULL || vt == VT_ERROR) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (src.vt == VT_EMPTY) {
        if (vt == VT_BSTR) {
            out.vt = VT_BSTR;
            out.bstrVal = SysAllocStringLen(nullptr, 0);
            hr = out.bstrVal ? S_OK : E_OUTOFMEMORY;
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            hr = DISP_E_TYPEMISMATCH;
        } else {
            hr = NumberToTarget(0.0, VT_I4, vt, out);
        }
    } else if (IsNumeric(src.vt) && IsNumeric(vt)) {
        hr = NumberToTarget(NumberOf(src), src.vt, vt, out);
    } else if (IsNumeric(src.vt) && vt == VT_BSTR) {
        out.vt = VT_BSTR;
        out.bstrVal = morvane::com::BstrFromUtf8(NumberText(src));
        hr = out.bstrVal ? S_OK : E_OUTOFMEMORY;
    } else if (src.vt == VT_BSTR && IsNumeric(vt)) {
        hr = TextToTarget(src.bstrVal, vt, out);
    } else if (src.vt == VT_DISPATCH && vt == VT_UNKNOWN) {
        out.vt = VT_UNKNOWN;
        out.punkVal = src.pdispVal;
        if (out.punkVal)
            out.punkVal->AddRef();
    } else if (src.vt == VT_UNKNOWN && vt == VT_DISPATCH) {
        out.vt = VT_DISPATCH;
        out.pdispVal = nullptr;
        // A null VT_UNKNOWN gives a null VT_DISPATCH. On failure the tag goes back to VT_EMPTY, so
        // VariantClear never releases the pointer QueryInterface left behind.
        if (src.punkVal && FAILED(src.punkVal->QueryInterface(
                               IID_IDispatch, reinterpret_cast<void**>(&out.pdispVal)))) {
            out.vt = VT_EMPTY;
            hr = DISP_E_TYPEMISMATCH;
        }
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    // The destination is cleared only after conversion succeeded; a destination with a bad tag
    // fails and keeps its value.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    *pvargDest = out;
    return S_OK;
}

namespace morvane::com {

// A null result from BstrFromUtf8 is taken as allocation failure.
Variant::Variant(std::string_view utf8) : Variant() {
    BSTR b = BstrFromUtf8(utf8);
    if (!b)
        throw std::bad_alloc();
    vt = VT_BSTR;
    bstrVal = b;
}

// Null text is not an error: it gives VT_BSTR with a null bstrVal. Only a failed copy of non-null
// text throws.
Variant::Variant(const OLECHAR* text) : Variant() {
    BSTR b = SysAllocString(text);
    if (text && !b)
        throw std::bad_alloc();
    vt = VT_BSTR;
    bstrVal = b;
}

Variant::Variant(IUnknown* unknown) noexcept : Variant() {
    vt = VT_UNKNOWN;
    punkVal = unknown;
    if (unknown)
        unknown->AddRef();
}

Variant::Variant(IDispatch* dispatch) noexcept : Variant() {
    vt = VT_DISPATCH;
    pdispVal = dispatch;
    if (dispatch)
        dispatch->AddRef();
}

Variant::Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}

// Only out-of-memory throws; other failures, such as DISP_E_BADVARTYPE, leave this VT_EMPTY.
Variant::Variant(const VARIANT& other) : Variant() {
    HRESULT hr = VariantCopy(this, &other);
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
}

// The raw bits move across and `other` becomes VT_EMPTY, so ownership passes without a string copy
// or AddRef, and `other`'s destructor frees nothing.
Variant::Variant(Variant&& other) noexcept : VARIANT(other) {
    VariantInit(&other);
}

Variant& Variant::operator=(const Variant& other) {
    // A failure other than out-of-memory leaves this unchanged without notice.
    if (this != &other && VariantCopy(this, &other) == E_OUTOFMEMORY)
        throw std::bad_alloc();
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // The old value is freed before this takes over other's bits.
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

// VariantClear frees nothing for by-reference values, so the caller's storage must outlive every
// use of this variant.
Variant Variant::ByRef(int16_t* p) noexcept {
    Variant v;
    v.vt = VT_I2 | VT_BYREF;
    v.piVal = p;
    return v;
}

Variant Variant::ByRef(int32_t* p) noexcept {
    Variant v;
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = p;
    return v;
}

Variant Variant::ByRef(double* p) noexcept {
    Variant v;
    v.vt = VT_R8 | VT_BYREF;
    v.pdblVal = p;
    return v;
}

Variant Variant::ByRef(BSTR* p) noexcept {
    Variant v;
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = p;
    return v;
}

// A separate name is needed because VARIANT_BOOL is int16_t and would clash with ByRef(int16_t*).
Variant Variant::ByRefBool(VARIANT_BOOL* p) noexcept {
    Variant v;
    v.vt = VT_BOOL | VT_BYREF;
    v.pboolVal = p;
    return v;
}

Variant Variant::ByRef(VARIANT* p) noexcept {
    Variant v;
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = p;
    return v;
}

// This is reset to VT_EMPTY so the destructor frees nothing; the caller must clear the returned
// value.
VARIANT Variant::release() noexcept {
    VARIANT out = *this;
    VariantInit(this);
    return out;
}

} // namespace morvane::com
