// What is at a path (kind, device, inode, link target, bytes, entries), to
// show that an operation refused there left it exactly as it was; and the
// shape of a table of such refused targets.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "tests/support/temp_folder.h"

namespace morvane::test {

struct PathState {
    bool exists = false;
    mode_t mode = 0;
    dev_t rdev = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::string link;     // a symbolic link's target
    std::string contents; // a regular file's bytes
    std::vector<std::string> entries;

    static PathState Of(const std::string& path) {
        namespace fs = std::filesystem;
        PathState s;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return s;
        s.exists = true;
        s.mode = st.st_mode;
        s.rdev = st.st_rdev;
        s.inode = st.st_ino;
        s.size = S_ISREG(st.st_mode) ? st.st_size : 0;
        std::error_code ec;
        if (S_ISLNK(st.st_mode))
            s.link = fs::read_symlink(path, ec).string();
        if (S_ISREG(st.st_mode))
            s.contents = ReadFile(path);
        if (S_ISDIR(st.st_mode))
            for (const auto& e : fs::directory_iterator(path))
                s.entries.push_back(e.path().filename().string());
        return s;
    }
    bool operator==(const PathState&) const = default;
};

// A target that must be refused: `make` puts something at or around it in
// the folder TMP and returns its path; `says` is part of the reason given.
struct TargetCase {
    const char* name;
    std::function<std::string(const std::string& tmp)> make;
    const char* says;
};

inline void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace morvane::test
