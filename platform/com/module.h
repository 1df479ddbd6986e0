// A component library: its class factories, its table of classes, what it
// registers, and the four exports that the runtime and the registration
// tool call:
//
//   const morvane::com::ModuleDescription& VobrixModule() {
//       static const morvane::com::ClassEntry classes[] = {
//           morvane::com::ClassEntryOf<CMovieParams>({CLSID_CMovieParams, "Vobrix.MovieParams.1",
//               "Vobrix.MovieParams", "CMovieParams Object", "apartment", LIBID, LIBID}),
//           ...
//       };
//       static const morvane::com::ModuleDescription module{classes, appId, typeLib};
//       return module;
//   }
//   MORVANE_COM_EXPORTS(VobrixModule)
//
// which defines, with C linkage and default visibility:
//   HRESULT DllGetClassObject(REFCLSID, REFIID, void**)
//   HRESULT DllCanUnloadNow()
//   HRESULT DllRegisterServer()
//   HRESULT DllUnregisterServer()
#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>

#include "platform/com/object.h"
#include "platform/com/registration.h"
#include "platform/com/unknown.h"

namespace morvane::com {

// The full path of the shared library (or program) that contains
// `symbolInModule`, found with dladdr and made absolute; "" when unknown.
std::string ModulePath(const void* symbolInModule);

// How a class factory makes its objects: Create(outer, iid, out).
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// A class factory: one per class and library, made on first request and
// kept; every reference to it and every LockServer lock holds the library.
// `Creator::create(outer, iid, out)` makes the objects.
template <class Creator> class ClassFactoryOf final : public IClassFactory {
public:
    static IClassFactory* Instance() noexcept {
        static ClassFactoryOf factory;
        return &factory;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override {
        LockModule();
        return 2;
    }
    uint32_t Release() override {
        UnlockModule();
        return 1;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return ComBoundary([&] { return Creator::Create(outer, iid, out); });
    }
    HRESULT LockServer(int32_t lock) override {
        if (lock) {
            locks_.fetch_add(1, std::memory_order_relaxed);
            LockModule();
            return S_OK;
        }
        // More unlocks than locks would let the library go while locked.
        int32_t held = locks_.load(std::memory_order_relaxed);
        do {
            if (held <= 0)
                return E_UNEXPECTED;
        } while (!locks_.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel));
        UnlockModule();
        return S_OK;
    }

private:
    ClassFactoryOf() = default;
    std::atomic<int32_t> locks_{0};
};

// Makes objects of class T (Object-based). Aggregation is not offered: a
// non-null outer gives CLASS_E_NOAGGREGATION.
template <class T> struct CreateObjectOf {
    static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateObject<T>(iid, out);
    }
};

// Makes objects through a creation function, for classes whose definition
// is not visible where the class table is.
template <CreateFunction CreateFn> struct CreateByFunction {
    static HRESULT Create(IUnknown* outer, REFIID iid, void** out) {
        return CreateFn(outer, iid, out);
    }
};

// The class factory of class T.
template <class T> using ClassFactory = ClassFactoryOf<CreateObjectOf<T>>;

struct ClassEntry {
    ClassRegistration registration;
    IClassFactory* (*factory)() = nullptr;
};

template <class T> constexpr ClassEntry ClassEntryOf(const ClassRegistration& registration) {
    return ClassEntry{registration, &ClassFactory<T>::Instance};
}

// A class made by a creation function: CreateFn(outer, iid, out).
template <CreateFunction CreateFn>
constexpr ClassEntry FunctionClassEntry(const ClassRegistration& registration) {
    return ClassEntry{registration, &ClassFactoryOf<CreateByFunction<CreateFn>>::Instance};
}

struct ModuleDescription {
    std::span<const ClassEntry> classes;
    std::optional<AppIdRegistration> appId;
    std::optional<TypeLibRegistration> typeLib;
};

// DllGetClassObject: the factory of a class of the table, for IClassFactory
// or IUnknown; CLASS_E_CLASSNOTAVAILABLE for any other CLSID.
inline HRESULT ModuleGetClassObject(const ModuleDescription& module, REFCLSID clsid, REFIID iid,
                                    void** out) noexcept {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const ClassEntry& entry : module.classes) {
        if (entry.registration.clsid == clsid)
            return entry.factory()->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// DllCanUnloadNow: S_OK when no object, factory reference or server lock of
// this library is alive, else S_FALSE.
inline HRESULT ModuleCanUnloadNow() noexcept {
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

// DllRegisterServer: the application id, then every class, then the type
// library; stops at the first failure and returns it.
HRESULT ModuleRegister(const ModuleDescription& module, const std::string& modulePath) noexcept;
// DllUnregisterServer: the classes, the type library, then the application id.
HRESULT ModuleUnregister(const ModuleDescription& module) noexcept;

} // namespace morvane::com

#define MORVANE_COM_EXPORTS(describeModule)                                                        \
    extern "C" [[gnu::visibility("default")]] HRESULT DllGetClassObject(REFCLSID rclsid,           \
                                                                        REFIID riid, void** ppv) { \
        return ::morvane::com::ComBoundary([&] {                                                   \
            return ::morvane::com::ModuleGetClassObject(describeModule(), rclsid, riid, ppv);      \
        });                                                                                        \
    }                                                                                              \
    extern "C" [[gnu::visibility("default")]] HRESULT DllCanUnloadNow() {                          \
        return ::morvane::com::ModuleCanUnloadNow();                                               \
    }                                                                                              \
    extern "C" [[gnu::visibility("default")]] HRESULT DllRegisterServer() {                        \
        return ::morvane::com::ComBoundary([] {                                                    \
            return ::morvane::com::ModuleRegister(                                                 \
                describeModule(),                                                                  \
                ::morvane::com::ModulePath(reinterpret_cast<const void*>(&DllGetClassObject)));    \
        });                                                                                        \
    }                                                                                              \
    extern "C" [[gnu::visibility("default")]] HRESULT DllUnregisterServer() {                      \
        return ::morvane::com::ComBoundary(                                                        \
            [] { return ::morvane::com::ModuleUnregister(describeModule()); });                    \
    }
