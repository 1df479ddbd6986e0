// Registry entries of components: a class's keys, the application id, the
// type library and its interfaces, all under HKEY_CLASSES_ROOT; and the
// loading of a component library to run its own (un)registration.
//
// Every write is idempotent (registering twice leaves one set of keys) and
// every removal is the mirror of the write. The shared parent keys "CLSID",
// "AppID", "TypeLib" and "Interface" are never removed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace morvane::com {

// One creatable class:
//   HKCR\<progId>                       = friendlyName, \CLSID = {clsid}
//   HKCR\<versionIndependentProgId>     = friendlyName, \CLSID = {clsid}, \CurVer = progId
//   HKCR\CLSID\{clsid}                  = friendlyName, AppID = {appId}
//       \ProgID = progId, \VersionIndependentProgID = versionIndependentProgId,
//       \Programmable, \InprocServer32 = module path (ThreadingModel = threadingModel),
//       \TypeLib = {typeLib}
// Empty ProgIDs and absent ids are left out. The CLSID key is replaced whole
// on registration.
struct ClassRegistration {
    CLSID clsid{};
    std::string_view progId;
    std::string_view versionIndependentProgId;
    std::string_view friendlyName;
    std::string_view threadingModel = "apartment";
    std::optional<GUID> appId;
    std::optional<GUID> typeLib;
    bool programmable = true;
};

// The application id:
//   HKCR\AppID\{appId} = name
//   HKCR\AppID\<moduleFileName>, AppID = {appId}    (when moduleFileName is set)
struct AppIdRegistration {
    GUID appId{};
    std::string_view name;
    std::string_view moduleFileName;
};

// One interface of a type library:
//   HKCR\Interface\{iid} = name, \ProxyStubClsid32 = {00020424-...} (the
//   automation marshaller), \TypeLib = {libId} with Version = "major.minor"
struct InterfaceRegistration {
    IID iid{};
    std::string_view name;
};

// A type library (there are no .tlb files: the type information comes from
// the components' dispatch tables, and the module itself stands for the file):
//   HKCR\TypeLib\{libId}\<major>.<minor> = name
//       \0\linux64 = module path, \FLAGS = "0", \HELPDIR = helpDir (or the
//       module's folder)
// plus the keys of every interface. Unregistration removes this version's
// key, the library's key when no other version is left, and the interfaces'.
struct TypeLibRegistration {
    GUID libId{};
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    std::string_view name;
    std::string_view helpDir;
    uint32_t flags = 0;
    std::span<const InterfaceRegistration> interfaces;
};

// Each returns S_OK, E_ACCESSDENIED when the classes hive cannot be written,
// REGDB_E_WRITEREGDB when the store fails, E_INVALIDARG for an empty module
// path. A removal of keys that are not there is S_OK.
HRESULT RegisterClass(const ClassRegistration& cls, const std::string& modulePath);
HRESULT UnregisterClass(const ClassRegistration& cls);
HRESULT RegisterAppId(const AppIdRegistration& app);
HRESULT UnregisterAppId(const AppIdRegistration& app);
HRESULT RegisterTypeLib(const TypeLibRegistration& lib, const std::string& modulePath);
HRESULT UnregisterTypeLib(const TypeLibRegistration& lib);

// Loads a component library and calls its DllRegisterServer (or
// DllUnregisterServer), returning that result. A library that cannot be
// loaded gives HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), one without the
// entry point HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), with the loader's
// message as the error description (error_description.h). When the entry
// point fails, the description is the cause it gave (the registry store's
// words: the hive file and what is wrong with it), or empty. Take it right
// after the call.
HRESULT RegisterLibrary(const std::string& path, bool unregister);

} // namespace morvane::com
