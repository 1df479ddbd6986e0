#include "platform/com/registration.h"

#include <cstdio>
#include <new>
#include <string>

#include <dlfcn.h>

#include "platform/registry/registry.h"

namespace morvane::com {

namespace {

using registry::Key;
using registry::Root;

// The automation marshaller: the proxy of every dual and dispatch interface.
constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

struct AccessDenied {};

Key createKey(const std::string& path) {
    auto key = Key::open(Root::ClassesRoot, path, Key::Access::ReadWrite, true);
    if (!key)
        throw AccessDenied{};
    return std::move(*key);
}

void writeKey(const std::string& path, std::string_view defaultValue) {
    createKey(path).setString("", defaultValue);
}

// Runs a registry edit, turning its failures into HRESULTs.
template <class F> HRESULT edit(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (const AccessDenied&) {
        return E_ACCESSDENIED;
    } catch (const registry::Error& e) {
        switch (e.code()) {
        case registry::ErrorCode::AccessDenied:
            return E_ACCESSDENIED;
        case registry::ErrorCode::BadPath:
            return E_INVALIDARG;
        default:
            return REGDB_E_WRITEREGDB;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// A name used as one key: not empty and without separators.
bool isKeyName(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos;
}

// The default value of HKCR\<path>, or "" when there is none.
std::string defaultValueOf(const std::string& path) {
    auto key = Key::open(Root::ClassesRoot, path);
    if (!key)
        return {};
    auto value = key->value("");
    return value && value->type == registry::ValueType::String ? value->string : std::string();
}

// Removes HKCR\<path> only while <path>\<subkey> still names `owner` (or
// names nothing): a key taken over by a later registration stays.
void removeIfOwned(const std::string& path, const std::string& subkey, const GUID& owner) {
    if (!Key::open(Root::ClassesRoot, path))
        return;
    std::string named = defaultValueOf(path + "\\" + subkey);
    auto id = parseGuid(named);
    if (!named.empty() && (!id || *id != owner))
        return;
    registry::deleteKeyTree(Root::ClassesRoot, path);
}

std::string versionKey(uint16_t major, uint16_t minor) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x.%x", unsigned{major}, unsigned{minor});
    return buffer;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

HRESULT registerClass(const ClassRegistration& cls, const std::string& modulePath) {
    if (modulePath.empty())
        return E_INVALIDARG;
    if ((!cls.progId.empty() && !isKeyName(cls.progId)) ||
        (!cls.versionIndependentProgId.empty() && !isKeyName(cls.versionIndependentProgId)))
        return E_INVALIDARG;
    return edit([&] {
        const std::string clsid = toString(cls.clsid);
        if (!cls.progId.empty()) {
            const std::string progId(cls.progId);
            writeKey(progId, cls.friendlyName);
            writeKey(progId + "\\CLSID", clsid);
        }
        if (!cls.versionIndependentProgId.empty()) {
            const std::string vi(cls.versionIndependentProgId);
            writeKey(vi, cls.friendlyName);
            writeKey(vi + "\\CLSID", clsid);
            if (!cls.progId.empty())
                writeKey(vi + "\\CurVer", cls.progId);
        }
        // The class key is replaced whole.
        const std::string classKey = "CLSID\\" + clsid;
        registry::deleteKeyTree(Root::ClassesRoot, classKey);
        Key key = createKey(classKey);
        key.setString("", cls.friendlyName);
        if (cls.appId)
            key.setString("AppID", toString(*cls.appId));
        if (!cls.progId.empty())
            writeKey(classKey + "\\ProgID", cls.progId);
        if (!cls.versionIndependentProgId.empty())
            writeKey(classKey + "\\VersionIndependentProgID", cls.versionIndependentProgId);
        if (cls.programmable)
            createKey(classKey + "\\Programmable");
        Key server = createKey(classKey + "\\InprocServer32");
        server.setString("", modulePath);
        if (!cls.threadingModel.empty())
            server.setString("ThreadingModel", cls.threadingModel);
        if (cls.typeLib)
            writeKey(classKey + "\\TypeLib", toString(*cls.typeLib));
    });
}

HRESULT unregisterClass(const ClassRegistration& cls) {
    return edit([&] {
        if (isKeyName(cls.progId))
            removeIfOwned(std::string(cls.progId), "CLSID", cls.clsid);
        if (isKeyName(cls.versionIndependentProgId))
            removeIfOwned(std::string(cls.versionIndependentProgId), "CLSID", cls.clsid);
        registry::deleteKeyTree(Root::ClassesRoot, "CLSID\\" + toString(cls.clsid));
    });
}

HRESULT registerAppId(const AppIdRegistration& app) {
    if (!app.moduleFileName.empty() && !isKeyName(app.moduleFileName))
        return E_INVALIDARG;
    return edit([&] {
        const std::string appId = toString(app.appId);
        writeKey("AppID\\" + appId, app.name);
        if (!app.moduleFileName.empty())
            createKey("AppID\\" + std::string(app.moduleFileName)).setString("AppID", appId);
    });
}

HRESULT unregisterAppId(const AppIdRegistration& app) {
    return edit([&] {
        registry::deleteKeyTree(Root::ClassesRoot, "AppID\\" + toString(app.appId));
        if (isKeyName(app.moduleFileName)) {
            const std::string path = "AppID\\" + std::string(app.moduleFileName);
            auto key = Key::open(Root::ClassesRoot, path);
            if (key) {
                auto value = key->value("AppID");
                auto id = value && value->type == registry::ValueType::String
                              ? parseGuid(value->string)
                              : std::nullopt;
                if (!id || *id == app.appId)
                    registry::deleteKeyTree(Root::ClassesRoot, path);
            }
        }
    });
}

HRESULT registerTypeLib(const TypeLibRegistration& lib, const std::string& modulePath) {
    if (modulePath.empty())
        return E_INVALIDARG;
    return edit([&] {
        const std::string libId = toString(lib.libId);
        const std::string version = versionKey(lib.majorVersion, lib.minorVersion);
        const std::string versionPath = "TypeLib\\" + libId + "\\" + version;
        registry::deleteKeyTree(Root::ClassesRoot, versionPath);
        writeKey(versionPath, lib.name);
        writeKey(versionPath + "\\0\\linux64", modulePath);
        writeKey(versionPath + "\\FLAGS", std::to_string(lib.flags));
        writeKey(versionPath + "\\HELPDIR",
                 lib.helpDir.empty() ? folderOf(modulePath) : std::string(lib.helpDir));
        for (const InterfaceRegistration& itf : lib.interfaces) {
            const std::string path = "Interface\\" + toString(itf.iid);
            registry::deleteKeyTree(Root::ClassesRoot, path);
            writeKey(path, itf.name);
            writeKey(path + "\\ProxyStubClsid32", kAutomationProxy);
            Key typeLib = createKey(path + "\\TypeLib");
            typeLib.setString("", libId);
            typeLib.setString("Version", version);
        }
    });
}

HRESULT unregisterTypeLib(const TypeLibRegistration& lib) {
    return edit([&] {
        const std::string libId = toString(lib.libId);
        for (const InterfaceRegistration& itf : lib.interfaces)
            removeIfOwned("Interface\\" + toString(itf.iid), "TypeLib", lib.libId);
        const std::string libPath = "TypeLib\\" + libId;
        registry::deleteKeyTree(Root::ClassesRoot,
                                libPath + "\\" + versionKey(lib.majorVersion, lib.minorVersion));
        auto key = Key::open(Root::ClassesRoot, libPath);
        if (key && key->subkeyNames().empty())
            registry::deleteKeyTree(Root::ClassesRoot, libPath);
    });
}

HRESULT registerLibrary(const std::string& path, bool unregister) {
    return registerLibrary(path, unregister, nullptr);
}

HRESULT registerLibrary(const std::string& path, bool unregister, std::string* error) {
    using EntryPoint = HRESULT (*)();
    if (error)
        error->clear();
    // A bare name would be looked for on the library search path.
    std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* message = dlerror();
            *error = message ? message : "the library could not be loaded";
        }
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, name));
    if (!entry) {
        if (error)
            *error = std::string("the library has no entry point ") + name;
        dlclose(handle);
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    HRESULT hr = entry();
    dlclose(handle);
    return hr;
}

} // namespace morvane::com
