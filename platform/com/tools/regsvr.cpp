// morvane-regsvr [-u] LIBRARY: registers (or with -u unregisters) a component
// library by calling its DllRegisterServer (DllUnregisterServer) and prints
// the result. Exit status 0 on success, 1 on failure, 2 on wrong usage.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/registration.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs("usage: morvane-regsvr [-u] LIBRARY\n"
               "  Registers the component library LIBRARY (calls its DllRegisterServer).\n"
               "  -u  unregisters it instead (calls its DllUnregisterServer).\n",
               to);
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc && !library) {
            library = argv[++i];
        } else if (argv[i][0] == '-' || library) {
            Usage(stderr);
            return 2;
        } else {
            library = argv[i];
        }
    }
    if (!library) {
        Usage(stderr);
        return 2;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::string error;
    HRESULT hr = morvane::com::RegisterLibrary(library, unregister, &error);
    if (SUCCEEDED(hr)) {
        std::printf("%s in %s succeeded.\n", entry, library);
        return 0;
    }
    std::string code = morvane::com::HresultText(hr);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
    if (code != hex)
        code += std::string(" (") + hex + ")";
    if (!error.empty())
        std::fprintf(stderr, "%s in %s failed: %s: %s\n", entry, library, code.c_str(),
                     error.c_str());
    else
        std::fprintf(stderr, "%s in %s failed: %s\n", entry, library, code.c_str());
    return 1;
}
