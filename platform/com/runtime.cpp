/*
 * Creates objects of registered classes and keeps the component libraries loaded for that.
 * CoInitialize and CoUninitialize keep a count per thread and a process-wide count of initialised
 * threads; when that count drops to zero, CoFreeUnusedLibraries runs. CoCreateInstance goes
 * through CoGetClassObject, which reads the library path from HKCR\CLSID\{clsid}\InprocServer32,
 * then finds or opens that library and calls its DllGetClassObject, all under one recursive mutex.
 * Loaded libraries live in a single static list keyed by canonical path, so each file is opened at
 * most once until it is unloaded.
 */
#include "platform/com/runtime.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/com/module.h"
#include "platform/registry/registry.h"

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

// CoInitialize calls on this thread not yet undone; zero means the thread is outside the runtime,
// which CoGetClassObject checks.
thread_local int tInitCount = 0;
// Threads whose own count is above zero; the thread that takes it from 1 to 0 unloads the
// libraries that allow it.
std::atomic<int> gInitializedThreads{0};

// A component library loaded for class creation: once per path, until
// CoFreeUnusedLibraries finds it unused.
struct Library {
    // Canonical path, the key LoadLibrary matches on.
    std::string path;
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    // The symbol is optional; a library without it stays loaded, because CoFreeUnusedLibraries
    // skips it.
    CanUnloadNowFn canUnloadNow = nullptr;
};

// Recursive: a library's DllGetClassObject runs under the lock and may
// itself create objects.
std::recursive_mutex& LibraryMutex() {
    // A function-local static is built on first call, so callers running during other static
    // initialisation still find it ready.
    static std::recursive_mutex m;
    return m;
}
std::vector<Library>& Libraries() {
    static std::vector<Library> list;
    return list;
}

std::string CanonicalPath(const std::string& path) {
    // When the path cannot be resolved, for example because the file is missing, the registered
    // string is kept and dlopen reports the failure.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// Finds or loads the library; the caller holds LibraryMutex().
HRESULT LoadLibrary(const std::string& registeredPath, Library*& out) {
    // With the canonical form, "/opt/x/../lib/a.so" and "/opt/lib/a.so" share one entry.
    std::string path = CanonicalPath(registeredPath);
    for (Library& lib : Libraries()) {
        if (lib.path == path) {
            out = &lib;
            return S_OK;
        }
    }
    // RTLD_NOW resolves every symbol at load time, so unresolved symbols fail here. RTLD_LOCAL
    // keeps the library's exports out of global lookup, so the same entry point names in several
    // libraries do not clash.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        // The library is closed and not recorded, so a later call tries to load it again.
        dlclose(handle);
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    auto canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    Libraries().push_back(Library{path, handle, getClassObject, canUnloadNow});
    // This pointer into the vector stays valid only until the list next grows or shrinks, which is
    // why callers keep LibraryMutex() held while they use it.
    out = &Libraries().back();
    return S_OK;
}

// The default value of HKCR\CLSID\{clsid}\InprocServer32, or "".
std::string InprocServerPath(REFCLSID clsid) {
    using namespace morvane::registry;
    auto key = Key::Open(Root::ClassesRoot,
                         "CLSID\\" + morvane::com::ToString(clsid) + "\\InprocServer32");
    if (!key)
        return {};
    auto value = key->GetValue("");
    // A value that is not a string counts as no registration.
    if (!value || value->type != ValueType::String)
        return {};
    return value->string;
}

// The CLSID a ProgID names (HKCR\ProgID\CLSID), into `clsid`.
HRESULT ClsidFromProgId(const std::string& progId, CLSID& clsid) {
    // A ProgID is one key name directly under the classes root.
    if (progId.empty() || progId.find_first_of("\\/") != std::string::npos)
        return CO_E_CLASSSTRING;
    using namespace morvane::registry;
    auto key = Key::Open(Root::ClassesRoot, progId + "\\CLSID");
    if (!key)
        return CO_E_CLASSSTRING;
    auto value = key->GetValue("");
    if (!value || value->type != ValueType::String)
        return CO_E_CLASSSTRING;
    // A value that does not parse as a GUID gets the same answer as a missing key.
    auto parsed = morvane::com::ParseGuid(value->string);
    if (!parsed)
        return CO_E_CLASSSTRING;
    clsid = *parsed;
    return S_OK;
}

} // namespace

HRESULT CoInitialize(void*) {
    // Post-increment: only the call that takes the count from 0 to 1 counts the thread. Three
    // calls give S_OK, S_FALSE, S_FALSE and leave the count at 3.
    if (tInitCount++ > 0)
        return S_FALSE;
    gInitializedThreads.fetch_add(1, std::memory_order_acq_rel);
    return S_OK;
}

void CoUninitialize() {
    // Unbalanced calls leave both counts alone.
    if (tInitCount == 0)
        return;
    if (--tInitCount > 0)
        return;
    // fetch_sub returns the previous value, so 1 means this was the last initialised thread.
    if (gInitializedThreads.fetch_sub(1, std::memory_order_acq_rel) == 1)
        CoFreeUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID rclsid, uint32_t dwClsContext, void*, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (tInitCount == 0)
        return CO_E_NOTINITIALIZED;
    // CLSCTX_LOCAL_SERVER (0x4) alone fails here; CLSCTX_ALL passes.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    return morvane::com::ComBoundary([&]() -> HRESULT {
        std::string path;
        try {
            // Only registry errors are turned into REGDB_E_READREGDB here.
            path = InprocServerPath(rclsid);
        } catch (const morvane::registry::Error&) {
            return REGDB_E_READREGDB;
        }
        if (path.empty())
            return REGDB_E_CLASSNOTREG;
        // Held through both the lookup and the factory call, so CoFreeUnusedLibraries cannot close
        // the handle between them.
        std::lock_guard lock(LibraryMutex());
        Library* lib = nullptr;
        HRESULT hr = LoadLibrary(path, lib);
        if (FAILED(hr))
            return hr;
        // The returned reference holds the library, so it cannot be freed
        // once the lock is let go.
        return lib->getClassObject(rclsid, riid, ppv);
    });
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, uint32_t dwClsContext, REFIID riid,
                         void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    morvane::com::ComPtr<IClassFactory> factory;
    HRESULT hr =
        CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr))
        return hr;
    // The factory is released when `factory` goes out of scope, after CreateInstance has answered.
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

HRESULT CLSIDFromProgID(const OLECHAR* lpszProgID, CLSID* lpclsid) {
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    return morvane::com::ComBoundary([&]() -> HRESULT {
        try {
            return ClsidFromProgId(morvane::com::BstrToUtf8(lpszProgID), *lpclsid);
        } catch (const morvane::registry::Error& e) {
            // A BadPath error means the name could not be a key, so it is reported as an unknown
            // ProgID rather than as a failed read.
            return e.Code() == morvane::registry::ErrorCode::BadPath ? CO_E_CLASSSTRING
                                                                     : REGDB_E_READREGDB;
        }
    });
}

void CoFreeUnusedLibraries() {
    std::lock_guard lock(LibraryMutex());
    auto& list = Libraries();
    // erase shifts the later entries down, so i advances only past libraries that are kept.
    for (size_t i = 0; i < list.size();) {
        Library& lib = list[i];
        if (lib.canUnloadNow && lib.canUnloadNow() == S_OK) {
            dlclose(lib.handle);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

namespace morvane::com {

size_t LoadedLibraryCount() {
    std::lock_guard lock(LibraryMutex());
    return Libraries().size();
}

std::string ModulePath(const void* symbolInModule) {
    Dl_info info{};
    // dladdr returns 0 for an address outside any loaded object, and that gives "".
    if (!symbolInModule || dladdr(symbolInModule, &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return {};
    char* resolved = realpath(info.dli_fname, nullptr);
    // When realpath fails, the loader's own file name is returned as it is.
    if (!resolved)
        return info.dli_fname;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

} // namespace morvane::com
