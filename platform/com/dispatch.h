// Table-driven IDispatch. A component declares each dispatchable member of
// an interface once (name, dispatch id, kind, argument names; the argument
// types follow from the C++ signature) and gets GetIDsOfNames, Invoke and
// GetTypeInfo from the table:
//
//   using Table = morvane::com::DispatchTable<IWizardDVDSimpleTextMenu>;
//   const Table& wizardTable() {
//       static const Table table(IID_IWizardDVDSimpleTextMenu, "IWizardDVDSimpleTextMenu", {
//           Table::method<&IWizardDVDSimpleTextMenu::SetMovieCaption>(
//               "SetMovieCaption", 104, {"nIndex", "Caption"}),
//           Table::method<&IWizardDVDSimpleTextMenu::GetMovieCaption>(
//               "GetMovieCaption", 105, {"nIndex", "Caption"}, morvane::com::Retval::Last),
//           Table::PropertyGet<&IWizardDVDSimpleTextMenu::get_FontSize>("FontSize", 106, {"pVal"}),
//           Table::PropertyPut<&IWizardDVDSimpleTextMenu::put_FontSize>("FontSize", 106, {"pVal"}),
//       });
//       return table;
//   }
//   class CWizard : public Object<CWizard, IWizardDVDSimpleTextMenu> {
//       MORVANE_COM_DISPATCH(wizardTable())
//       ...
//   };
//
// C++ argument types and their automation types: int32_t VT_I4, int16_t VT_I2
// (declare {"name", VT_BOOL} for a VARIANT_BOOL), double VT_R8, float VT_R4,
// uint32_t VT_UI4, uint8_t VT_UI1, BSTR VT_BSTR, VARIANT VT_VARIANT,
// IUnknown* VT_UNKNOWN, IDispatch* (and interfaces derived from it)
// VT_DISPATCH; a pointer to any of these is the VT_BYREF form ([out] or
// [in, out]). A property get's last argument, and a method's when declared
// Retval::Last, is the [out, retval] result returned in pVarResult.
//
// Invoke: arguments arrive last-first in DISPPARAMS; named arguments carry
// their 0-based positions (as GetIDsOfNames gives them), and a property
// put's value may be named DISPID_PROPERTYPUT. By-value arguments are
// converted to the declared type (DISP_E_TYPEMISMATCH with puArgErr when
// they cannot be). A by-reference argument of the declared type is passed
// straight through, so the member writes into the caller's storage; one of
// another type (or a VARIANT by reference) is converted in, and the member's
// value converted back out when the call succeeds. The result of Invoke is
// the member's own HRESULT.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/idispatch.h"
#include "platform/com/typeinfo.h"

namespace morvane::com {

// Whether a method's last argument is its [out, retval] result.
enum class Retval { None, Last };

// An argument name, optionally with its automation type when the C++ type
// alone does not say it (VT_BOOL for a VARIANT_BOOL).
struct Param {
    const char* name;
    VARTYPE type = VT_EMPTY;
    constexpr Param(const char* n) : name(n) {}
    constexpr Param(const char* n, VARTYPE t) : name(n), type(t) {}
};

namespace detail {

using Invoker = HRESULT (*)(void* self, VARIANT* const* args);

// The shared part of Invoke: finds the member, orders and converts the
// arguments, calls invokers[index of the member] and hands back the result.
HRESULT InvokeMember(const InterfaceDescription& description, std::span<const Invoker> invokers,
                     void* self, DISPID dispid, REFIID riid, uint16_t flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* excepInfo, uint32_t* argErr);

// Builds a member description and checks the declared names and types
// against the C++ signature's (std::logic_error on a mismatch: a mistake in
// a table, found the first time the table is built).
MemberDescription DescribeMember(const char* name, DISPID dispid, MemberKind kind,
                                 std::initializer_list<Param> params,
                                 std::span<const VARTYPE> signatureTypes, bool lastIsRetval);

template <class A> struct Arg; // no definition: an argument type the table cannot carry

template <class A, VARTYPE Vt, A VARIANT::*Field> struct ValueArg {
    static constexpr VARTYPE vt = Vt;
    using Holder = A;
    static HRESULT Load(VARIANT* v, Holder& h) {
        h = v->*Field;
        return S_OK;
    }
    static A Pass(Holder& h) { return h; }
    static void Finish(VARIANT*, Holder&, bool) {}
};

template <class A, VARTYPE Vt, A* VARIANT::*Field> struct RefArg {
    static constexpr VARTYPE vt = Vt | VT_BYREF;
    using Holder = A*;
    static HRESULT Load(VARIANT* v, Holder& h) {
        h = v->*Field;
        return h ? S_OK : E_POINTER;
    }
    static A* Pass(Holder& h) { return h; }
    static void Finish(VARIANT*, Holder&, bool) {}
};

template <> struct Arg<int32_t> : ValueArg<int32_t, VT_I4, &VARIANT::lVal> {};
template <> struct Arg<int16_t> : ValueArg<int16_t, VT_I2, &VARIANT::iVal> {};
template <> struct Arg<double> : ValueArg<double, VT_R8, &VARIANT::dblVal> {};
template <> struct Arg<float> : ValueArg<float, VT_R4, &VARIANT::fltVal> {};
template <> struct Arg<uint32_t> : ValueArg<uint32_t, VT_UI4, &VARIANT::ulVal> {};
template <> struct Arg<uint8_t> : ValueArg<uint8_t, VT_UI1, &VARIANT::bVal> {};
template <> struct Arg<BSTR> : ValueArg<BSTR, VT_BSTR, &VARIANT::bstrVal> {};
template <> struct Arg<int32_t*> : RefArg<int32_t, VT_I4, &VARIANT::plVal> {};
template <> struct Arg<int16_t*> : RefArg<int16_t, VT_I2, &VARIANT::piVal> {};
template <> struct Arg<double*> : RefArg<double, VT_R8, &VARIANT::pdblVal> {};
template <> struct Arg<float*> : RefArg<float, VT_R4, &VARIANT::pfltVal> {};
template <> struct Arg<uint32_t*> : RefArg<uint32_t, VT_UI4, &VARIANT::pulVal> {};
template <> struct Arg<uint8_t*> : RefArg<uint8_t, VT_UI1, &VARIANT::pbVal> {};
template <> struct Arg<BSTR*> : RefArg<BSTR, VT_BSTR, &VARIANT::pbstrVal> {};
template <> struct Arg<VARIANT*> : RefArg<VARIANT, VT_VARIANT, &VARIANT::pvarVal> {};

template <> struct Arg<const OLECHAR*> {
    static constexpr VARTYPE vt = VT_BSTR;
    using Holder = const OLECHAR*;
    static HRESULT Load(VARIANT* v, Holder& h) {
        h = v->bstrVal;
        return S_OK;
    }
    static const OLECHAR* Pass(Holder& h) { return h; }
    static void Finish(VARIANT*, Holder&, bool) {}
};

template <> struct Arg<VARIANT> {
    static constexpr VARTYPE vt = VT_VARIANT;
    using Holder = VARIANT*;
    static HRESULT Load(VARIANT* v, Holder& h) {
        h = v;
        return S_OK;
    }
    static VARIANT Pass(Holder& h) { return *h; }
    static void Finish(VARIANT*, Holder&, bool) {}
};

// Interface arguments: the variant holds IUnknown* or IDispatch*; any other
// interface is reached by QueryInterface.
template <class I>
requires std::is_base_of_v<IUnknown, I>
struct Arg<I*> {
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    using Holder = ComPtr<I>;
    static HRESULT Load(VARIANT* v, Holder& h) {
        IUnknown* p = vt == VT_DISPATCH ? static_cast<IUnknown*>(v->pdispVal) : v->punkVal;
        if (!p)
            return S_OK;
        if constexpr (std::is_same_v<I, IUnknown>) {
            h = p;
            return S_OK;
        } else if constexpr (std::is_same_v<I, IDispatch>) {
            h = v->pdispVal;
            return S_OK;
        } else {
            HRESULT hr = p->QueryInterface(IidOf<I>(), h.PutVoid());
            return SUCCEEDED(hr) ? S_OK : DISP_E_TYPEMISMATCH;
        }
    }
    static I* Pass(Holder& h) { return h.get(); }
    static void Finish(VARIANT*, Holder&, bool) {}
};

// [out] interface arguments: the member's new reference goes to the caller.
template <class I>
requires std::is_base_of_v<IUnknown, I>
struct Arg<I**> {
    static constexpr bool isDispatch = std::is_base_of_v<IDispatch, I>;
    static constexpr VARTYPE vt = (isDispatch ? VT_DISPATCH : VT_UNKNOWN) | VT_BYREF;
    using Holder = I*;
    static HRESULT Load(VARIANT* v, Holder& h) {
        h = nullptr;
        return v->byref ? S_OK : E_POINTER;
    }
    static I** Pass(Holder& h) { return &h; }
    static void Finish(VARIANT* v, Holder& h, bool ok) {
        if (!ok) {
            if (h)
                h->Release();
            return;
        }
        if constexpr (isDispatch)
            *v->ppdispVal = h;
        else
            *v->ppunkVal = h;
    }
};

template <class M> struct MemberTraits;
template <class C, class... A> struct MemberTraits<HRESULT (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class C, class... A>
struct MemberTraits<HRESULT (C::*)(A...) noexcept> : MemberTraits<HRESULT (C::*)(A...)> {};

template <class T, auto M, class... A, size_t... I>
HRESULT CallMember(void* self, VARIANT* const* args, std::tuple<A...>*, std::index_sequence<I...>) {
    using C = typename MemberTraits<decltype(M)>::Class;
    std::tuple<typename Arg<A>::Holder...> holders{};
    HRESULT hr = S_OK;
    ((hr = SUCCEEDED(hr) ? Arg<A>::Load(args[I], std::get<I>(holders)) : hr), ...);
    if (FAILED(hr))
        return hr;
    C& object = static_cast<C&>(*static_cast<T*>(self));
    hr = (object.*M)(Arg<A>::Pass(std::get<I>(holders))...);
    (Arg<A>::Finish(args[I], std::get<I>(holders), SUCCEEDED(hr)), ...);
    return hr;
}

template <class T, auto M> HRESULT InvokeThunk(void* self, VARIANT* const* args) {
    using Args = typename MemberTraits<decltype(M)>::Args;
    return CallMember<T, M>(self, args, static_cast<Args*>(nullptr),
                            std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <class Tuple> struct SignatureTypes;
template <class... A> struct SignatureTypes<std::tuple<A...>> {
    static constexpr VARTYPE types[sizeof...(A) + 1] = {Arg<A>::vt..., VT_EMPTY};
    static constexpr size_t count = sizeof...(A);
};

} // namespace detail

template <class T> class DispatchTable {
public:
    struct Entry {
        MemberDescription description;
        detail::Invoker invoker;
    };

    // `T` is the class whose members the entries call: the dual interface
    // itself, or an implementing class (an event sink).
    DispatchTable(const IID& iid, std::string_view name, std::initializer_list<Entry> entries,
                  bool dispatchOnly = false) {
        InterfaceDescription d;
        d.iid = iid;
        d.name = std::string(name);
        d.dispatchOnly = dispatchOnly;
        for (const Entry& e : entries) {
            d.members.push_back(e.description);
            invokers_.push_back(e.invoker);
        }
        description_ = ShareDescription(std::move(d));
    }

    template <auto M>
    static Entry Method(const char* name, DISPID dispid, std::initializer_list<Param> params = {},
                        Retval retval = Retval::None) {
        return Make<M>(name, dispid, MemberKind::Method, params, retval == Retval::Last);
    }
    // The last argument is the [out, retval] value.
    template <auto M>
    static Entry PropertyGet(const char* name, DISPID dispid, std::initializer_list<Param> params) {
        return Make<M>(name, dispid, MemberKind::PropertyGet, params, true);
    }
    // The last argument is the new value.
    template <auto M>
    static Entry PropertyPut(const char* name, DISPID dispid, std::initializer_list<Param> params) {
        return Make<M>(name, dispid, MemberKind::PropertyPut, params, false);
    }

    const std::shared_ptr<const InterfaceDescription>& Description() const { return description_; }

    HRESULT GetTypeInfoCount(uint32_t* count) const {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** out) const {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return CreateInterfaceTypeInfo(description_, out);
    }
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, uint32_t count, LCID, DISPID* ids) const {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return description_->IdsOfNames(names, count, ids);
    }
    HRESULT Invoke(T& self, DISPID dispid, REFIID riid, LCID, uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, uint32_t* argErr) const {
        return detail::InvokeMember(*description_, invokers_, static_cast<void*>(&self), dispid,
                                    riid, flags, params, result, excepInfo, argErr);
    }

private:
    template <auto M>
    static Entry Make(const char* name, DISPID dispid, MemberKind kind,
                      std::initializer_list<Param> params, bool lastIsRetval) {
        using Traits = detail::MemberTraits<decltype(M)>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>,
                      "the member must belong to the table's class or one of its bases");
        using Sig = detail::SignatureTypes<typename Traits::Args>;
        return Entry{detail::DescribeMember(name, dispid, kind, params,
                                            std::span<const VARTYPE>(Sig::types, Sig::count),
                                            lastIsRetval),
                     &detail::InvokeThunk<T, M>};
    }

    std::shared_ptr<const InterfaceDescription> description_;
    std::vector<detail::Invoker> invokers_;
};

} // namespace morvane::com

// Defines the four IDispatch members of a class from a DispatchTable
// expression (evaluated on each call; a function returning a static table).
#define MORVANE_COM_DISPATCH(tableExpression)                                                      \
    HRESULT GetTypeInfoCount(uint32_t* pctinfo) override {                                         \
        return ::morvane::com::ComBoundary(                                                        \
            [&] { return (tableExpression).GetTypeInfoCount(pctinfo); });                          \
    }                                                                                              \
    HRESULT GetTypeInfo(uint32_t iTInfo, LCID lcid, ITypeInfo** ppTInfo) override {                \
        return ::morvane::com::ComBoundary(                                                        \
            [&] { return (tableExpression).GetTypeInfo(iTInfo, lcid, ppTInfo); });                 \
    }                                                                                              \
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** rgszNames, uint32_t cNames, LCID lcid,            \
                          DISPID* rgDispId) override {                                             \
        return ::morvane::com::ComBoundary([&] {                                                   \
            return (tableExpression).GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);       \
        });                                                                                        \
    }                                                                                              \
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, uint16_t wFlags,                   \
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,            \
                   uint32_t* puArgErr) override {                                                  \
        return ::morvane::com::ComBoundary([&] {                                                   \
            return (tableExpression)                                                               \
                .Invoke(*this, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,          \
                        pExcepInfo, puArgErr);                                                     \
        });                                                                                        \
    }
