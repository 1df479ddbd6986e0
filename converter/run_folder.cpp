#include "converter/run_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace morvane::converter {

namespace fs = std::filesystem;

bool IsIntermediateFileName(const std::string& name) {
    std::string_view view = name;
    if (!view.empty() && view.front() == '.') {
        // The hidden partial file of one being written: ".movie_0.mpg.<pid>.<n>.part".
        if (view.size() < 5 || view.substr(view.size() - 5) != ".part")
            return false;
        view.remove_prefix(1);
    }
    for (std::string_view prefix : {"movie_", "menu_", "zem_dvd_"}) {
        if (view.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

std::string MakeRunFolder(const std::string& tempRoot) {
    std::string pattern =
        (fs::path(tempRoot) / (std::string(kRunFolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void RemoveRunFolder(const std::string& runFolder) {
    std::error_code ec;
    // A link in its place is not ours to follow.
    if (!fs::is_directory(fs::symlink_status(runFolder, ec)))
        return;
    std::vector<fs::path> ours;
    for (const fs::directory_entry& entry : fs::directory_iterator(runFolder, ec)) {
        const fs::file_type type = entry.symlink_status(ec).type();
        if ((type == fs::file_type::regular || type == fs::file_type::symlink) &&
            IsIntermediateFileName(entry.path().filename().string()))
            ours.push_back(entry.path());
    }
    for (const fs::path& path : ours)
        fs::remove(path, ec);  // a link itself, never what it points to
    fs::remove(runFolder, ec); // only when empty
}

int RemoveStaleRunFolders(const std::string& tempRoot) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(tempRoot, ec)))
        return 0;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(tempRoot, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kRunFolderPrefix, 0) == 0 &&
            entry.symlink_status(ec).type() == fs::file_type::directory)
            stale.push_back(entry.path());
    }
    int removed = 0;
    for (const fs::path& folder : stale) {
        RemoveRunFolder(folder.string());
        removed += fs::exists(fs::symlink_status(folder, ec)) ? 0 : 1;
    }
    return removed;
}

} // namespace morvane::converter
