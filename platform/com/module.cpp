/*
 * Registers and unregisters everything a ModuleDescription lists. Registration stops at the first
 * failure and leaves earlier writes in place. Unregistration tries every step and reports the
 * first failure.
 */
#include "platform/com/module.h"

namespace morvane::com {

HRESULT ModuleRegister(const ModuleDescription& module, const std::string& modulePath) noexcept {
    // An empty path means the library's location was not found. Nothing is written then, because
    // class and type library entries record this path.
    if (modulePath.empty())
        return E_FAIL;
    if (module.appId) {
        HRESULT hr = RegisterAppId(*module.appId);
        if (FAILED(hr))
            return hr;
    }
    for (const ClassEntry& entry : module.classes) {
        HRESULT hr = RegisterClass(entry.registration, modulePath);
        if (FAILED(hr))
            return hr;
    }
    if (module.typeLib)
        return RegisterTypeLib(*module.typeLib, modulePath);
    return S_OK;
}

HRESULT ModuleUnregister(const ModuleDescription& module) noexcept {
    // Every removal is tried; the first failure is the result.
    HRESULT result = S_OK;
    // Once result holds a failure, later failures leave it unchanged.
    auto keep = [&](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    };
    for (const ClassEntry& entry : module.classes)
        keep(UnregisterClass(entry.registration));
    if (module.typeLib)
        keep(UnregisterTypeLib(*module.typeLib));
    if (module.appId)
        keep(UnregisterAppId(*module.appId));
    return result;
}

} // namespace morvane::com
