/*
 * Writes and removes class, application id and type library entries under the classes root of the
 * registry store, and loads a library to call its registration export. Every edit runs inside
 * Edit, which turns exceptions thrown by the helpers into status codes and keeps a store error's
 * message as the error description. Unregistration deletes a shared key (a ProgID, an interface, a
 * module's AppID key) only while it still points at the identity being removed.
 */
#include "platform/com/registration.h"

#include <cstdio>
#include <new>
#include <string>

#include <dlfcn.h>

#include "platform/com/error_description.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"

namespace morvane::com {

namespace {

using registry::Key;
using registry::Root;

// The automation marshaller: the proxy of every dual and dispatch interface.
constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

// Thrown when a key cannot be opened for writing; Edit turns it into E_ACCESSDENIED.
struct AccessDenied {};

// Opens HKCR\<path> for read-write access. The callers rely on it for keys that do not exist yet,
// such as a class key just deleted. No key means AccessDenied, so every write in an Edit body
// either succeeds or unwinds to Edit.
Key CreateKey(const std::string& path) {
    auto key = Key::Open(Root::ClassesRoot, path, Key::Access::ReadWrite, true);
    if (!key)
        throw AccessDenied{};
    return std::move(*key);
}

// Sets the unnamed default value; the key is closed again at the end of the statement.
void WriteKey(const std::string& path, std::string_view defaultValue) {
    CreateKey(path).SetString("", defaultValue);
}

// Runs a registry edit, turning its failures into HRESULTs.
template <class F> HRESULT Edit(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (const AccessDenied&) {
        return E_ACCESSDENIED;
    } catch (const registry::Error& e) {
        // The store's words name the file and what is wrong with it.
        SetErrorDescription(e.what());
        // Edit undoes nothing: writes made before the throw stay in the store. Read failures
        // inside an unregistration land here as well.
        switch (e.Code()) {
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
bool IsKeyName(std::string_view name) {
    // "Vobrix.MovieParams" passes. "a/b" and "a\b" fail, since either separator would address a
    // path of several keys.
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos;
}

// The default value of HKCR\<path>, or "" when there is none.
std::string DefaultValueOf(const std::string& path) {
    auto key = Key::Open(Root::ClassesRoot, path);
    if (!key)
        return {};
    auto value = key->GetValue("");
    // A value of any other type counts as none.
    return value && value->type == registry::ValueType::String ? value->string : std::string();
}

// Removes HKCR\<path> only while <path>\<subkey> still names `owner` (or
// names nothing): a key taken over by a later registration stays.
void RemoveIfOwned(const std::string& path, const std::string& subkey, const GUID& owner) {
    // An absent key leaves nothing to remove.
    if (!Key::Open(Root::ClassesRoot, path))
        return;
    std::string named = DefaultValueOf(path + "\\" + subkey);
    auto id = ParseGuid(named);
    // Missing subkey or empty default: named is "", so the key goes. Default equal to owner: the
    // key goes. Another GUID, or text that is no GUID: the key stays.
    if (!named.empty() && (!id || *id != owner))
        return;
    registry::DeleteKeyTree(Root::ClassesRoot, path);
}

std::string VersionKey(uint16_t major, uint16_t minor) {
    char buffer[16];
    // The parts are written in hex: major 1, minor 10 gives "1.a". The longest form, "ffff.ffff",
    // fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%x.%x", unsigned{major}, unsigned{minor});
    return buffer;
}

} // namespace

HRESULT RegisterClass(const ClassRegistration& cls, const std::string& modulePath) {
    if (modulePath.empty())
        return E_INVALIDARG;
    // Checked before any write, so a bad name leaves the store untouched. Empty names are allowed
    // and skipped below.
    if ((!cls.progId.empty() && !IsKeyName(cls.progId)) ||
        (!cls.versionIndependentProgId.empty() && !IsKeyName(cls.versionIndependentProgId)))
        return E_INVALIDARG;
    return Edit([&] {
        const std::string clsid = ToString(cls.clsid);
        if (!cls.progId.empty()) {
            const std::string progId(cls.progId);
            WriteKey(progId, cls.friendlyName);
            WriteKey(progId + "\\CLSID", clsid);
        }
        if (!cls.versionIndependentProgId.empty()) {
            const std::string vi(cls.versionIndependentProgId);
            WriteKey(vi, cls.friendlyName);
            WriteKey(vi + "\\CLSID", clsid);
            // CurVer is written only when both names are given; it points the version-independent
            // name at the versioned one.
            if (!cls.progId.empty())
                WriteKey(vi + "\\CurVer", cls.progId);
        }
        // The class key is replaced whole.
        const std::string classKey = "CLSID\\" + clsid;
        // Deleting first drops subkeys of an earlier registration that this one no longer writes,
        // such as Programmable or TypeLib.
        registry::DeleteKeyTree(Root::ClassesRoot, classKey);
        Key key = CreateKey(classKey);
        key.SetString("", cls.friendlyName);
        // AppID is a named value of the class key; the other entries are subkeys.
        if (cls.appId)
            key.SetString("AppID", ToString(*cls.appId));
        if (!cls.progId.empty())
            WriteKey(classKey + "\\ProgID", cls.progId);
        if (!cls.versionIndependentProgId.empty())
            WriteKey(classKey + "\\VersionIndependentProgID", cls.versionIndependentProgId);
        if (cls.programmable)
            CreateKey(classKey + "\\Programmable");
        // The server key's default value is the library path. ThreadingModel is set only when
        // given.
        Key server = CreateKey(classKey + "\\InprocServer32");
        server.SetString("", modulePath);
        if (!cls.threadingModel.empty())
            server.SetString("ThreadingModel", cls.threadingModel);
        if (cls.typeLib)
            WriteKey(classKey + "\\TypeLib", ToString(*cls.typeLib));
    });
}

HRESULT UnregisterClass(const ClassRegistration& cls) {
    return Edit([&] {
        // IsKeyName is false for an empty name, so absent ProgIDs are skipped. The class key
        // itself goes without an ownership check.
        if (IsKeyName(cls.progId))
            RemoveIfOwned(std::string(cls.progId), "CLSID", cls.clsid);
        if (IsKeyName(cls.versionIndependentProgId))
            RemoveIfOwned(std::string(cls.versionIndependentProgId), "CLSID", cls.clsid);
        registry::DeleteKeyTree(Root::ClassesRoot, "CLSID\\" + ToString(cls.clsid));
    });
}

HRESULT RegisterAppId(const AppIdRegistration& app) {
    // An empty file name is allowed: no module key is written then.
    if (!app.moduleFileName.empty() && !IsKeyName(app.moduleFileName))
        return E_INVALIDARG;
    return Edit([&] {
        const std::string appId = ToString(app.appId);
        WriteKey("AppID\\" + appId, app.name);
        if (!app.moduleFileName.empty())
            CreateKey("AppID\\" + std::string(app.moduleFileName)).SetString("AppID", appId);
    });
}

HRESULT UnregisterAppId(const AppIdRegistration& app) {
    return Edit([&] {
        registry::DeleteKeyTree(Root::ClassesRoot, "AppID\\" + ToString(app.appId));
        // The module key goes when its AppID value is missing, is not a string, is no GUID, or
        // equals this application's id. A value naming another application keeps it.
        if (IsKeyName(app.moduleFileName)) {
            const std::string path = "AppID\\" + std::string(app.moduleFileName);
            auto key = Key::Open(Root::ClassesRoot, path);
            if (key) {
                auto value = key->GetValue("AppID");
                auto id = value && value->type == registry::ValueType::String
                              ? ParseGuid(value->string)
                              : std::nullopt;
                if (!id || *id == app.appId)
                    registry::DeleteKeyTree(Root::ClassesRoot, path);
            }
        }
    });
}

HRESULT RegisterTypeLib(const TypeLibRegistration& lib, const std::string& modulePath) {
    if (modulePath.empty())
        return E_INVALIDARG;
    return Edit([&] {
        const std::string libId = ToString(lib.libId);
        const std::string version = VersionKey(lib.majorVersion, lib.minorVersion);
        const std::string versionPath = "TypeLib\\" + libId + "\\" + version;
        // Only this version's key is replaced; other versions of the same library stay.
        registry::DeleteKeyTree(Root::ClassesRoot, versionPath);
        WriteKey(versionPath, lib.name);
        WriteKey(versionPath + "\\0\\linux64", modulePath);
        WriteKey(versionPath + "\\FLAGS", std::to_string(lib.flags));
        // With no help folder given, the folder of the library path is used.
        WriteKey(versionPath + "\\HELPDIR",
                 lib.helpDir.empty() ? paths::FolderOf(modulePath) : std::string(lib.helpDir));
        for (const InterfaceRegistration& itf : lib.interfaces) {
            const std::string path = "Interface\\" + ToString(itf.iid);
            // Each interface key is replaced whole. It names the automation marshaller as its
            // proxy, and this library and version as its type library.
            registry::DeleteKeyTree(Root::ClassesRoot, path);
            WriteKey(path, itf.name);
            WriteKey(path + "\\ProxyStubClsid32", kAutomationProxy);
            Key typeLib = CreateKey(path + "\\TypeLib");
            typeLib.SetString("", libId);
            typeLib.SetString("Version", version);
        }
    });
}

HRESULT UnregisterTypeLib(const TypeLibRegistration& lib) {
    return Edit([&] {
        const std::string libId = ToString(lib.libId);
        for (const InterfaceRegistration& itf : lib.interfaces)
            RemoveIfOwned("Interface\\" + ToString(itf.iid), "TypeLib", lib.libId);
        const std::string libPath = "TypeLib\\" + libId;
        registry::DeleteKeyTree(Root::ClassesRoot,
                                libPath + "\\" + VersionKey(lib.majorVersion, lib.minorVersion));
        auto key = Key::Open(Root::ClassesRoot, libPath);
        // The library key goes only once no version key is left under it.
        if (key && key->SubkeyNames().empty())
            registry::DeleteKeyTree(Root::ClassesRoot, libPath);
    });
}

// Loads the library, calls its register or unregister export, then unloads it.
HRESULT RegisterLibrary(const std::string& path, bool unregister) {
    using EntryPoint = HRESULT (*)();
    (void)TakeErrorDescription(); // nothing older passes for this call's cause
    // A bare name would be looked for on the library search path.
    std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW binds every symbol at load, so a missing dependency fails here rather than inside
    // the export.
    void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        SetErrorDescription(message ? message : "the library could not be loaded");
        // HRESULT_FROM_WIN32(126) gives 0x8007007E.
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, name));
    if (!entry) {
        SetErrorDescription(std::string("the library has no entry point ") + name);
        dlclose(handle);
        // The handle is closed before returning 0x8007007F.
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    // The export's code is returned as it is. On failure, any description the export set, such as
    // a store message from Edit, stays for the caller.
    HRESULT hr = entry();
    dlclose(handle);
    if (SUCCEEDED(hr))
        (void)TakeErrorDescription(); // a success leaves no cause behind
    return hr;
}

} // namespace morvane::com
