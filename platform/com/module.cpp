#include "platform/com/module.h"

namespace morvane::com {

HRESULT moduleRegister(const ModuleDescription& module, const std::string& modulePath) noexcept {
    if (modulePath.empty())
        return E_FAIL;
    if (module.appId) {
        HRESULT hr = registerAppId(*module.appId);
        if (FAILED(hr))
            return hr;
    }
    for (const ClassEntry& entry : module.classes) {
        HRESULT hr = registerClass(entry.registration, modulePath);
        if (FAILED(hr))
            return hr;
    }
    if (module.typeLib)
        return registerTypeLib(*module.typeLib, modulePath);
    return S_OK;
}

HRESULT moduleUnregister(const ModuleDescription& module) noexcept {
    // Every removal is tried; the first failure is the result.
    HRESULT result = S_OK;
    auto keep = [&](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    };
    for (const ClassEntry& entry : module.classes)
        keep(unregisterClass(entry.registration));
    if (module.typeLib)
        keep(unregisterTypeLib(*module.typeLib));
    if (module.appId)
        keep(unregisterAppId(*module.appId));
    return result;
}

} // namespace morvane::com
