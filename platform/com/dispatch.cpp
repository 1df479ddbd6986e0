/*
 * Runs the shared half of the table-driven IDispatch. DescribeMember checks one table entry's
 * declared argument names and types against its C++ signature types. InvokeMember maps the
 * DISPPARAMS entries onto argument positions and readies each one in a Slot. It then calls the
 * member's invoker, moves the [out, retval] value into pVarResult and converts changed values back
 * into the caller's references. Each Slot owns its temporary, and its destructor clears anything
 * that was not handed back.
 */
#include "platform/com/dispatch.h"

#include <string>

namespace morvane::com::detail {

namespace {

// Types match when they are equal, or when VT_BOOL is declared for a VT_I2 signature and both
// agree on VT_BYREF. For example, VT_BOOL|VT_BYREF against VT_I2|VT_BYREF passes, but VT_BOOL
// against VT_I2|VT_BYREF fails.
bool Compatible(VARTYPE declared, VARTYPE signature) {
    if (declared == signature)
        return true;
    // A VARIANT_BOOL is an int16_t in C++.
    return (declared & VT_BYREF) == (signature & VT_BYREF) && (declared & ~VT_BYREF) == VT_BOOL &&
           (signature & ~VT_BYREF) == VT_I2;
}

// One argument on its way to the member.
struct Slot {
    VARIANT pass;   // a by-reference variant pointing at `holder`
    VARIANT holder; // owned: a converted value, or an [out] value
    // What the invoker receives for this position: the caller's rgvarg entry, the variant it
    // references, `pass` or `holder`.
    VARIANT* arg = nullptr;
    bool writeBack = false; // convert `holder` back into the caller's reference
    bool isResult = false;  // `holder` is the [out, retval] value
    uint32_t source = 0;    // index into rgvarg

    // Both start as VT_EMPTY, so the destructor's VariantClear is valid for slots left unfilled by
    // an early return.
    Slot() {
        VariantInit(&pass);
        VariantInit(&holder);
    }
    // Values handed out of `holder` must be followed by VariantInit, or they would be freed here a
    // second time.
    ~Slot() { VariantClear(&holder); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // The scalar fields share the union's start, so &holder.lVal serves every non-VARIANT base
    // type. The Arg Load functions then read the pointer field that matches pass.vt.
    void PassHolderByRef(VARTYPE base) {
        pass.vt = base | VT_BYREF;
        if (base == VT_VARIANT)
            pass.pvarVal = &holder;
        else
            pass.byref = static_cast<void*>(&holder.lVal);
        arg = &pass;
    }
};

// Stores `value` (taking it over) through a typed by-reference variant,
// freeing what the reference held before.
void StoreThrough(VARIANT& ref, VARIANT& value) {
    // Scalars are copied. A BSTR or interface already behind the reference is freed or released
    // first, because `value` now owns the replacement.
    switch (ref.vt & ~VT_BYREF) {
    case VT_I2:
        *ref.piVal = value.iVal;
        break;
    case VT_I4:
        *ref.plVal = value.lVal;
        break;
    case VT_R4:
        *ref.pfltVal = value.fltVal;
        break;
    case VT_R8:
        *ref.pdblVal = value.dblVal;
        break;
    case VT_BOOL:
        *ref.pboolVal = value.boolVal;
        break;
    case VT_UI1:
        *ref.pbVal = value.bVal;
        break;
    case VT_UI4:
        *ref.pulVal = value.ulVal;
        break;
    case VT_ERROR:
        *ref.pscode = value.scode;
        break;
    case VT_BSTR:
        SysFreeString(*ref.pbstrVal);
        *ref.pbstrVal = value.bstrVal;
        break;
    case VT_UNKNOWN:
        if (*ref.ppunkVal)
            (*ref.ppunkVal)->Release();
        *ref.ppunkVal = value.punkVal;
        break;
    case VT_DISPATCH:
        if (*ref.ppdispVal)
            (*ref.ppdispVal)->Release();
        *ref.ppdispVal = value.pdispVal;
        break;
    default:
        // An unhandled type stores nothing, and the converted value is discarded.
        VariantClear(&value);
        return;
    }
    // Ownership has moved into the caller's storage, so `value` must no longer free it.
    VariantInit(&value);
}

// Overflow is reported as is; every other conversion error becomes a type mismatch.
HRESULT ConversionFailure(HRESULT hr) {
    return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
}

} // namespace

MemberDescription DescribeMember(const char* name, DISPID dispid, MemberKind kind,
                                 std::initializer_list<Param> params,
                                 std::span<const VARTYPE> signatureTypes, bool lastIsRetval) {
    MemberDescription m;
    m.name = name ? name : "";
    m.dispid = dispid;
    m.kind = kind;
    if (params.size() != signatureTypes.size()) {
        throw std::logic_error("dispatch member " + m.name + ": " + std::to_string(params.size()) +
                               " argument names for " + std::to_string(signatureTypes.size()) +
                               " arguments");
    }
    size_t i = 0;
    for (const Param& p : params) {
        VARTYPE signature = signatureTypes[i++];
        // A Param given without a type (VT_EMPTY) takes its type from the signature.
        VARTYPE type = p.type == VT_EMPTY ? signature : p.type;
        if (!Compatible(type, signature))
            throw std::logic_error("dispatch member " + m.name + ": argument " +
                                   (p.name ? p.name : "") +
                                   " is declared with a type its C++ type cannot carry");
        m.params.push_back(ParamDescription{p.name ? p.name : "", type, false});
    }
    if (lastIsRetval) {
        // The result must be written through a pointer, so a retval member needs a last parameter
        // of a VT_BYREF type.
        if (m.params.empty() || !(m.params.back().type & VT_BYREF))
            throw std::logic_error("dispatch member " + m.name +
                                   ": the result must be a pointer argument");
        m.params.back().retval = true;
    }
    if (kind == MemberKind::PropertyPut && m.params.empty())
        throw std::logic_error("dispatch member " + m.name + ": a property put takes a value");
    return m;
}

HRESULT InvokeMember(const InterfaceDescription& description, std::span<const Invoker> invokers,
                     void* self, DISPID dispid, REFIID riid, uint16_t flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO*, uint32_t* argErr) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!params)
        return E_POINTER;
    const MemberDescription* member = description.Find(dispid, flags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // Members and invokers are pushed in the same order, so the member's position in the
    // description selects its invoker.
    const size_t index = static_cast<size_t>(member - description.members.data());
    if (index >= invokers.size())
        return DISP_E_MEMBERNOTFOUND;

    const uint32_t cArgs = params->cArgs;
    const uint32_t cNamed = params->cNamedArgs;
    if (cNamed > cArgs || (cArgs && !params->rgvarg) || (cNamed && !params->rgdispidNamedArgs))
        return E_INVALIDARG;

    const size_t n = member->params.size();
    // Only the last position can be the retval, and only a retval position may be left without a
    // caller argument.
    const bool hasRetval = n > 0 && member->params.back().retval;

    // Which rgvarg entry goes to each position: named first, then the
    // positional ones (stored last-first) from position 0 on.
    std::vector<int64_t> source(n, -1);
    // Named arguments occupy rgvarg[0..cNamed-1], so k is both their rgvarg index and the value
    // reported through argErr.
    for (uint32_t k = 0; k < cNamed; ++k) {
        DISPID id = params->rgdispidNamedArgs[k];
        size_t pos = 0;
        if (id == DISPID_PROPERTYPUT && member->kind == MemberKind::PropertyPut)
            pos = n - 1;
        else if (id >= 0 && static_cast<size_t>(id) < n)
            pos = static_cast<size_t>(id);
        else {
            if (argErr)
                *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        // The same position named twice is rejected.
        if (source[pos] >= 0) {
            if (argErr)
                *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        source[pos] = k;
    }
    const uint32_t positional = cArgs - cNamed;
    // Positional arguments fill positions from 0, reading rgvarg from the end. With cArgs 3 and
    // cNamed 1, position 0 reads rgvarg[2] and position 1 reads rgvarg[1].
    for (uint32_t i = 0; i < positional; ++i) {
        if (i >= n || source[i] >= 0)
            return DISP_E_BADPARAMCOUNT;
        source[i] = cArgs - 1 - i;
    }
    for (size_t pos = 0; pos < n; ++pos) {
        // If the caller supplied the retval position itself, it is treated as an ordinary
        // argument, and isResult stays false.
        if (source[pos] < 0 && !(hasRetval && pos == n - 1))
            return cNamed ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
    }

    // Slot can be neither copied nor moved, so the vector builds the slots in place and never
    // moves them. This keeps `pass` pointing at its own `holder`.
    std::vector<Slot> slots(n);
    for (size_t pos = 0; pos < n; ++pos) {
        Slot& s = slots[pos];
        const VARTYPE declared = member->params[pos].type;
        const bool byRef = (declared & VT_BYREF) != 0;
        const VARTYPE base = declared & ~VT_BYREF;
        if (source[pos] < 0) {
            // The [out, retval] value, returned in pVarResult.
            s.holder.vt = base == VT_VARIANT ? VT_EMPTY : base;
            s.PassHolderByRef(base);
            s.isResult = true;
            continue;
        }
        s.source = static_cast<uint32_t>(source[pos]);
        VARIANT* src = &params->rgvarg[s.source];
        auto fail = [&](HRESULT hr) {
            if (argErr)
                *argErr = s.source;
            return hr;
        };
        // A by-reference argument with a null pointer is rejected before anything is dereferenced.
        if ((src->vt & VT_BYREF) && !src->byref)
            return fail(E_POINTER);
        if (byRef) {
            if (base == VT_VARIANT) {
                if (src->vt == (VT_VARIANT | VT_BYREF)) {
                    s.arg = src;
                } else {
                    // A by-value source is copied, so changes the member makes to the copy never
                    // reach the caller.
                    HRESULT hr = VariantCopy(&s.holder, src);
                    if (FAILED(hr))
                        return fail(hr);
                    s.PassHolderByRef(VT_VARIANT);
                }
                continue;
            }
            if (src->vt == declared) {
                s.arg = src; // the member writes straight into the caller's storage
                continue;
            }
            // A by-value source cannot receive an [out] value. A mismatched reference is converted
            // in and is marked for write-back.
            if (!(src->vt & VT_BYREF))
                return fail(DISP_E_TYPEMISMATCH);
            if (src->vt == (VT_VARIANT | VT_BYREF) && src->pvarVal->vt == VT_EMPTY) {
                s.holder.vt = base; // an [out] into an empty VARIANT starts from zero
            } else {
                HRESULT hr = VariantChangeType(&s.holder, src, 0, base);
                if (FAILED(hr))
                    return fail(ConversionFailure(hr));
            }
            s.PassHolderByRef(base);
            s.writeBack = true;
            continue;
        }
        if (base == VT_VARIANT) {
            // A VARIANT passed by reference is unwrapped to the variant it points at.
            s.arg = src->vt == (VT_VARIANT | VT_BYREF) ? src->pvarVal : src;
            continue;
        }
        if (src->vt == declared) {
            s.arg = src;
            continue;
        }
        // For example, a VT_BSTR holding "42" becomes VT_I4 42, while non-numeric text yields a
        // type mismatch.
        HRESULT hr = VariantChangeType(&s.holder, src, 0, declared);
        if (FAILED(hr))
            return fail(ConversionFailure(hr));
        s.arg = &s.holder;
    }

    // The invoker reads args by position, in the same order as member->params.
    std::vector<VARIANT*> args(n);
    for (size_t pos = 0; pos < n; ++pos)
        args[pos] = slots[pos].arg;
    HRESULT hr = ComBoundary([&] { return invokers[index](self, args.data()); });
    // On failure nothing is written back or returned, and the slots' destructors clear their
    // holders.
    if (FAILED(hr))
        return hr;

    for (Slot& s : slots) {
        if (s.isResult) {
            // Without a result pointer, the value stays in the holder and the destructor clears
            // it.
            if (result) {
                *result = s.holder;
                VariantInit(&s.holder);
            }
            continue;
        }
        if (!s.writeBack)
            continue;
        VARIANT& ref = params->rgvarg[s.source];
        // A referenced VARIANT takes the holder's value and type whole, replacing its old content.
        if (ref.vt == (VT_VARIANT | VT_BYREF)) {
            VariantClear(ref.pvarVal);
            *ref.pvarVal = s.holder;
            VariantInit(&s.holder);
            continue;
        }
        VARIANT back;
        VariantInit(&back);
        HRESULT converted = VariantChangeType(&back, &s.holder, 0, ref.vt & ~VT_BYREF);
        // A failed conversion records the argument and replaces the member's status, but the
        // remaining slots are still written back.
        if (FAILED(converted)) {
            if (argErr)
                *argErr = s.source;
            hr = ConversionFailure(converted);
            continue;
        }
        StoreThrough(ref, back);
    }
    // This is the member's own HRESULT unless a write-back conversion failed.
    return hr;
}

} // namespace morvane::com::detail
