/*
 * Splits '/'-separated path strings into folder and name, makes paths absolute with links resolved
 * as far as the file system allows, and tests folder containment by comparing path elements in
 * order.
 */
#include "platform/paths/paths.h"

#include <system_error>

namespace morvane::paths {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b" gives "/a"; "/x", whose slash is at 0, gives "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec)
        return path.lexically_normal();
    // Falls back to the lexically normalised absolute path when weakly_canonical fails.
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

namespace {

// Compares part by part; a trailing separator (an empty last part) of
// either side does not count.
bool Covers(const fs::path& folder, const fs::path& path, bool* same) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        // Iteration yields an empty element for a trailing separator, so "/a/b/" covers "/a/b/c"
        // just as "/a/b" does.
        if (f->empty())
            continue;
        if (p == path.end() || *p != *f)
            return false;
        ++p;
    }
    while (p != path.end() && p->empty())
        ++p;
    *same = p == path.end();
    return true;
}

} // namespace

bool Inside(const fs::path& path, const fs::path& folder) {
    bool same = false;
    return !folder.empty() && Covers(folder, path, &same);
}

bool StrictlyInside(const fs::path& path, const fs::path& folder) {
    bool same = false;
    return !folder.empty() && Covers(folder, path, &same) && !same;
}

} // namespace morvane::paths
