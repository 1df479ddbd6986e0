// The base for implementing component objects: reference count, the
// QueryInterface table, the module lock count, and creation helpers.
//
//   class CMovieParams : public morvane::com::Object<CMovieParams, IMovieParams> {
//   public:
//       MORVANE_COM_DISPATCH(MovieParamsTable())
//       HRESULT ChapterAdd(double Time) override;
//       ...
//   };
//
// QueryInterface answers IUnknown, every listed interface, IDispatch when a
// listed interface derives from it, and each Inherited<I> (a base interface
// of a listed one: Object<C, IWizardDVDSimpleTextMenu, Inherited<IWizardDVDBase>>).
// A class may answer more by defining
//   HRESULT QueryExtra(REFIID iid, void** out);
// which stores a pointer without adding a reference (Object adds it) or
// returns E_NOINTERFACE. An optional `HRESULT FinalConstruct()` runs after
// construction with one reference held; a failure ends the creation.
//
// Every live object holds one lock on the library it was compiled into, so
// DllCanUnloadNow answers S_FALSE while any object of the library is alive.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com/comptr.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

namespace morvane::com {

namespace detail {
// One count per shared library (and per program): the hidden visibility keeps
// each library's copy its own.
[[gnu::visibility("hidden")]] inline std::atomic<int32_t> moduleLockCount{0};
} // namespace detail

// The lock count of the library (or program) this code is compiled into:
// live objects, live class factory references and LockServer locks.
inline void LockModule() noexcept {
    detail::moduleLockCount.fetch_add(1, std::memory_order_relaxed);
}
inline void UnlockModule() noexcept {
    detail::moduleLockCount.fetch_sub(1, std::memory_order_acq_rel);
}
inline int32_t ModuleLockCount() noexcept {
    return detail::moduleLockCount.load(std::memory_order_acquire);
}

// Marks a base interface of a listed one that QueryInterface also answers.
template <class I> struct Inherited {};

namespace detail {

template <class B> struct IsInherited : std::false_type {};
template <class I> struct IsInherited<Inherited<I>> : std::true_type {};

template <class... Bs> struct FirstInterface;
template <class B, class... Bs> struct FirstInterface<B, Bs...> {
    using type = std::conditional_t<IsInherited<B>::value, typename FirstInterface<Bs...>::type, B>;
};
template <> struct FirstInterface<> { using type = void; };

template <class... Bs> struct FirstDispatch;
template <class B, class... Bs> struct FirstDispatch<B, Bs...> {
    using type = std::conditional_t<!IsInherited<B>::value && std::is_base_of_v<IDispatch, B>, B,
                                    typename FirstDispatch<Bs...>::type>;
};
template <> struct FirstDispatch<> { using type = void; };

} // namespace detail

template <class Derived, class... Interfaces> class Object : public Interfaces... {
    using Primary = typename detail::FirstInterface<Interfaces...>::type;
    using DispatchBase = typename detail::FirstDispatch<Interfaces...>::type;
    static_assert(!std::is_void_v<Primary>, "an object implements at least one interface");

public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        Derived& self = static_cast<Derived&>(*this);
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(static_cast<Primary*>(&self));
        } else if constexpr (!std::is_void_v<DispatchBase>) {
            if (iid == IID_IDispatch)
                *out = static_cast<IDispatch*>(static_cast<DispatchBase*>(&self));
        }
        if (!*out)
            (FindInterface<Interfaces>(self, iid, out) || ...);
        if (!*out) {
            if constexpr (requires { self.QueryExtra(iid, out); }) {
                HRESULT hr = self.QueryExtra(iid, out);
                if (FAILED(hr) || !*out) {
                    *out = nullptr;
                    return FAILED(hr) ? hr : E_NOINTERFACE;
                }
            } else {
                return E_NOINTERFACE;
            }
        }
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

    // This object's own IUnknown (its identity).
    IUnknown* Identity() noexcept {
        return static_cast<IUnknown*>(static_cast<Primary*>(static_cast<Derived*>(this)));
    }

protected:
    Object() noexcept { LockModule(); }
    virtual ~Object() { UnlockModule(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <class B> static bool FindInterface(Derived& self, REFIID iid, void** out) {
        if constexpr (detail::IsInherited<B>::value) {
            return FindInherited(self, iid, out, static_cast<B*>(nullptr));
        } else {
            if (iid != IidOf<B>())
                return false;
            *out = static_cast<B*>(&self);
            return true;
        }
    }
    template <class I>
    static bool FindInherited(Derived& self, REFIID iid, void** out, Inherited<I>*) {
        if (iid != IidOf<I>())
            return false;
        *out = static_cast<I*>(&self);
        return true;
    }

    std::atomic<uint32_t> refs_{0};
};

// Makes a new object of class T (constructed from `args`) and returns its
// interface `iid` in `out`: E_OUTOFMEMORY when it cannot be made, the
// result of FinalConstruct when that fails, E_NOINTERFACE.
template <class T, class... A> HRESULT CreateObject(REFIID iid, void** out, A&&... args) noexcept {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    T* object = nullptr;
    try {
        object = new T(std::forward<A>(args)...);
    } catch (...) {
        return HresultFromException();
    }
    object->AddRef();
    HRESULT hr = S_OK;
    if constexpr (requires { object->FinalConstruct(); }) {
        hr = ComBoundary([&] { return object->FinalConstruct(); });
    }
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

// Makes a new object and hands out a reference to the class itself, for
// the code that implements it (a container keeping its own children).
template <class T, class... A> HRESULT MakeObject(ComPtr<T>& out, A&&... args) noexcept {
    out.reset();
    T* object = nullptr;
    try {
        object = new T(std::forward<A>(args)...);
    } catch (...) {
        return HresultFromException();
    }
    object->AddRef();
    if constexpr (requires { object->FinalConstruct(); }) {
        HRESULT hr = ComBoundary([&] { return object->FinalConstruct(); });
        if (FAILED(hr)) {
            object->Release();
            return hr;
        }
    }
    out.Attach(object);
    return S_OK;
}

// The same as CreateObject, into a smart pointer of the interface's own type.
template <class T, class I, class... A> HRESULT CreateObject(ComPtr<I>& out, A&&... args) noexcept {
    return CreateObject<T>(IidOf<I>(), out.PutVoid(), std::forward<A>(args)...);
}

} // namespace morvane::com
