// morvane-regsvr [-u] LIBRARY: registers (or with -u unregisters) a component
// library by calling its DllRegisterServer (DllUnregisterServer) and prints
// the result. Exit status 0 on success, 1 on failure, 2 on wrong usage.
//
// After registering it tells the running programs of the session, through
// the session bus signal ZEMAPPINSTALLED of org.morvane.Shell, so that their
// menus of installed programs are brought up to date. Without a session bus
// nothing is sent.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/error_description.h"
#include "platform/com/registration.h"

extern char** environ;

namespace {

// A session bus is there when its address is given, or when the standard
// socket in the runtime folder exists (the bus library's own default). No
// bus is ever started for this.
bool SessionBusAvailable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address[0] != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return false;
    struct stat info {};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Sends the signal with dbus-send, started directly (no shell) with fixed
// arguments; waits for it at most a few seconds. A failure is only noted.
void SendInstalledSignal() {
    if (!SessionBusAvailable())
        return;
    const char* argv[] = {"dbus-send",
                          "--session",
                          "--type=signal",
                          "/org/morvane/Shell",
                          "org.morvane.Shell.ZEMAPPINSTALLED",
                          nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "dbus-send", nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
        std::fputs("morvane-regsvr: dbus-send is not installed; the programs were not told\n",
                   stderr);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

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
    HRESULT hr = morvane::com::RegisterLibrary(library, unregister);
    const std::string error = morvane::com::TakeErrorDescription();
    if (SUCCEEDED(hr)) {
        std::printf("%s in %s succeeded.\n", entry, library);
        std::fflush(stdout);
        if (!unregister)
            SendInstalledSignal();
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
