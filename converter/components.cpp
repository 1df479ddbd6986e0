/*
 * Makes sure the component libraries listed in kLibraries are registered before use. For each
 * library, EnsureComponentsRegistered checks that the file exists in the library folder. It then
 * compares that file with the path the registry holds for its class and registers the library only
 * when the two differ. The first missing file or failed registration stops the loop with a
 * message.
 */
#include "converter/components.h"

#include <filesystem>
#include <system_error>

#include <dlfcn.h>

#include "components/authoring/interfaces.h"
#include "components/videoconverter/ivideoconverter.h"
#include "platform/com/error_description.h"
#include "platform/com/hresult.h"
#include "platform/com/registration.h"
#include "platform/registry/registry.h"
#include "shell/folders.h"

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

struct ComponentLibrary {
    const char* fileName;
    CLSID clsid;
};

const ComponentLibrary kLibraries[] = {
    {"libpellimore.so", CLSID_CVideoConverter},
    {"libvobrix.so", CLSID_CDVDCreater},
};

// Empty paths never match, and a filesystem error counts as different. So an unregistered class,
// or a registered file that has gone, leads to registration.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

} // namespace

std::string RegisteredLibrary(const CLSID& clsid) {
    using namespace morvane::registry;
    try {
        std::optional<Key> key = Key::Open(
            Root::ClassesRoot, "CLSID\\" + morvane::com::ToString(clsid) + "\\InprocServer32");
        if (!key)
            return {};
        // The unnamed default value of InprocServer32 holds the library path; a value of any other
        // type gives an empty string.
        std::optional<Value> value = key->GetValue("");
        return value && value->type == ValueType::String ? value->string : std::string();
    } catch (const Error&) {
        return {};
    }
}

bool EnsureComponentsRegistered(const std::string& libraryFolder, std::string* error) {
    for (const ComponentLibrary& library : kLibraries) {
        const std::string path = (fs::path(libraryFolder) / library.fileName).string();
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            if (error)
                *error = "the component library " + path + " is missing";
            return false;
        }
        if (SameFile(RegisteredLibrary(library.clsid), path))
            continue;
        // Registering loads and unloads the library; the run loads it again
        // at once. Keeping it mapped for the process's life spares the
        // second load and leaves what its start-up allocated reachable.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            ::dlclose(handle);
        HRESULT hr = morvane::com::RegisterLibrary(path, false);
        // Taken even on success, so no loader message stays behind for a later call.
        const std::string loaderError = morvane::com::TakeErrorDescription();
        if (FAILED(hr)) {
            if (error) {
                *error = "the component library " + path +
                         " cannot be registered: " + morvane::com::HresultName(hr);
                if (!loaderError.empty())
                    *error += " (" + loaderError + ")";
            }
            return false;
        }
    }
    return true;
}

std::string LibraryFolder() {
    // An executable in /opt/x/bin gives /opt/x/lib. Lexical normalisation removes the ".." without
    // touching the disk.
    return (fs::path(morvane::shell::ExecutableFolder()) / ".." / "lib")
        .lexically_normal()
        .string();
}

} // namespace morvane::converter
