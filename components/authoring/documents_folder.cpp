/*
 * Finds the user's documents folder and the running program's name for placing the diagnostic log.
 * DocumentsFolder checks three sources in turn: the XDG_DOCUMENTS_DIR environment variable, then
 * the user-dirs.dirs file under the config folder, then a Documents folder under the home folder.
 * HomeFolder and DocumentsFromUserDirs feed that chain. HostProgramName works alone from
 * /proc/self/exe.
 */
#include "components/authoring/documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

namespace morvane::authoring {
namespace {

// A HOME that is set but empty is passed over, and the password database is asked instead; the
// result is empty only when both fail.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// Reads XDG_DOCUMENTS_DIR="..." from user-dirs.dirs; "$HOME" at the start of
// the value stands for the home folder. A relative result is not accepted.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    // The first line that gives an absolute path wins; a line that fails any test is skipped
    // rather than ending the search.
    while (std::getline(in, line)) {
        std::string_view v(line);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        if (v.substr(0, key.size()) != key)
            continue;
        v.remove_prefix(key.size());
        if (v.size() < 2 || v.front() != '"')
            continue;
        auto close = v.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string_view value = v.substr(1, close - 1);
        std::string result;
        // Only the first five characters are replaced, so with home "/home/u" the value
        // "$HOME/Docs" becomes "/home/u/Docs".
        if (value.substr(0, 5) == "$HOME") {
            if (home.empty())
                continue;
            result = home + std::string(value.substr(5));
        } else {
            result = std::string(value);
        }
        if (!result.empty() && result.front() == '/')
            return result;
    }
    return {};
}

} // namespace

std::string DocumentsFolder() {
    // Only an absolute value is taken from the environment; a relative one falls through to the
    // file.
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d == '/')
        return d;
    std::string home = HomeFolder();
    if (std::string fromFile = DocumentsFromUserDirs(home); !fromFile.empty())
        return fromFile;
    if (home.empty())
        return {};
    return home + "/Documents";
}

std::string HostProgramName() {
    std::string path;
    char buffer[4096];
    // readlink does not add a terminating zero, so exactly n bytes are copied; on failure the path
    // stays empty and so does the name.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        path.assign(buffer, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A dot at position 0 is kept, so "/usr/bin/tool.bin" gives "tool" but ".tool" stays whole.
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

} // namespace morvane::authoring
