// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace morvane::authoring::menus::test {

class TempFolder {
public:
    // `inner` is an optional subfolder name made inside the fresh folder (for
    // paths with awkward characters); path() then names that subfolder.
    explicit TempFolder(const std::string& inner = {}) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vobrix-menus-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root_ = ::mkdtemp(buffer.data());
        path_ = root_;
        if (!inner.empty()) {
            path_ = root_ / inner;
            std::filesystem::create_directories(path_);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Names of the files directly in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

} // namespace morvane::authoring::menus::test
