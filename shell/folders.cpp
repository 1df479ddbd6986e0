/*
 * Works out the program's and the user's folders on Linux. Program data sits in the share folder
 * beside the executable's folder, found through /proc/self/exe. User folders come from HOME, the
 * password database and the XDG user-dirs settings. Apart from ExecutablePath, which returns empty
 * on failure, each function falls back to some path rather than failing.
 */
#include "shell/folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

namespace morvane::shell {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables both give an empty string.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
    // The root keeps its slash: "/home/ann//" becomes "/home/ann" and "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// XDG_DOCUMENTS_DIR as the user-dirs.dirs file sets it: a line
// XDG_DOCUMENTS_DIR="$HOME/Documents" (a path relative to $HOME, or an
// absolute one). Empty when the file does not set it.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME is replaced by ~/.config.
    if (config.empty() || config.front() != '/')
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    // A missing file reads no lines and gives empty. When several lines set the key, the last
    // valid one wins.
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // The format allows only "$HOME/..." or an absolute path; a backslash
        // escapes the next character.
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        // The check at index 5 refuses names such as "$HOMEWORK". With home "/home/ann",
        // "$HOME/Docs" gives "/home/ann/Docs". Values of neither form are skipped.
        if (unescaped.rfind("$HOME", 0) == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
            found = home + unescaped.substr(5);
        else if (!unescaped.empty() && unescaped.front() == '/')
            found = unescaped;
    }
    return found;
}

} // namespace

std::string ExecutablePath() {
    std::error_code ec;
    // Empty when the link cannot be read, e.g. where /proc is not mounted.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ExecutableFolder() {
    std::string exe = ExecutablePath();
    // Without the executable's path, the current directory stands in.
    return exe.empty() ? std::string(".") : fs::path(exe).parent_path().string();
}

std::string CommonProgramFilesFolder() {
    // An executable in /usr/bin gives /usr/share. With the "." fallback the result is "../share".
    return WithoutTrailingSlash(
        (fs::path(ExecutableFolder()) / ".." / "share").lexically_normal().string());
}

std::string DataFolder() {
    return WithTrailingSlash(CommonProgramFilesFolder() + "/morvane");
}

std::string ProfilesFolder() {
    return DataFolder() + "Profiles/";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        // With HOME unset, the password entry of the real user id is used, and "/" is the last
        // resort.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    if (home.empty())
        home = "/";
    return WithoutTrailingSlash(home);
}

std::string DocumentsFolder() {
    std::string fromEnv = Env("XDG_DOCUMENTS_DIR");
    if (!fromEnv.empty())
        return WithoutTrailingSlash(fromEnv);
    std::string home = HomeFolder();
    std::string fromFile = DocumentsFromUserDirs(home);
    if (!fromFile.empty())
        return WithoutTrailingSlash(fromFile);
    return WithoutTrailingSlash(home) + "/Documents";
}

std::string DefaultOutputFolder() {
    std::string home = HomeFolder();
    // A home of "/" yields "/Morvane" rather than "//Morvane".
    std::string folder = (home == "/" ? "" : home) + "/Morvane";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // If the folder cannot be created or is not a directory, output goes to the home folder
    // itself.
    if (!ec && fs::is_directory(folder, ec))
        return folder + "/";
    return WithTrailingSlash(home);
}

std::string ChimePath() {
    return CommonProgramFilesFolder() + "/Morvane/chimes.wav";
}

} // namespace morvane::shell
