// Class creation: per-thread initialisation, creating objects by CLSID
// through the registry (HKCR\CLSID\{clsid}\InprocServer32 names the shared
// library, which is loaded once and asked through its DllGetClassObject),
// ProgID look-up, and unloading libraries that allow it.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/unknown.h"

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr uint32_t CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr uint32_t CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr uint32_t CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Enters the calling thread into the runtime; counted per thread. S_OK the
// first time on a thread, S_FALSE when it already was.
HRESULT CoInitialize(void* reserved = nullptr);
// Undoes one CoInitialize of the calling thread (extra calls are ignored).
// When the last thread leaves, libraries that allow it are unloaded.
void CoUninitialize();

// Creates an object of a registered class. Only in-process servers exist:
// clsctx must include CLSCTX_INPROC_SERVER. Results: E_POINTER,
// CO_E_NOTINITIALIZED (thread not initialised), REGDB_E_CLASSNOTREG (no
// InprocServer32 for the class, or a context without in-process servers),
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) (library does not load),
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) (no DllGetClassObject), and
// whatever the library's factory answers (CLASS_E_CLASSNOTAVAILABLE,
// CLASS_E_NOAGGREGATION, E_NOINTERFACE, ...).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, uint32_t dwClsContext, REFIID riid,
                         void** ppv);
// The class factory (or another interface of the class object).
HRESULT CoGetClassObject(REFCLSID rclsid, uint32_t dwClsContext, void* reserved, REFIID riid,
                         void** ppv);
// HKCR\<ProgID>\CLSID. CO_E_CLASSSTRING when the ProgID is not registered
// (or is not a plain key name), E_INVALIDARG for null arguments.
HRESULT CLSIDFromProgID(const OLECHAR* lpszProgID, CLSID* lpclsid);
// Unloads every loaded library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

namespace morvane::com {

// CoCreateInstance into a smart pointer of the interface's own type.
template <class I>
HRESULT CreateInstance(REFCLSID clsid, ComPtr<I>& out, uint32_t clsctx = CLSCTX_ALL) {
    return CoCreateInstance(clsid, nullptr, clsctx, IidOf<I>(), out.PutVoid());
}

// How many component libraries the runtime holds loaded (tests, diagnostics).
size_t LoadedLibraryCount();

// Enters the calling thread for the lifetime of the object.
class ComInit {
public:
    ComInit() : hr_(CoInitialize()) {}
    ~ComInit() {
        if (SUCCEEDED(hr_))
            CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    HRESULT Result() const { return hr_; }

private:
    HRESULT hr_;
};

} // namespace morvane::com
