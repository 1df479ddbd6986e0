#include "converter/inputs_in_output.h"

#include <filesystem>
#include <system_error>

#include "converter/run_folder.h"

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path, ec).lexically_normal() : resolved;
}

// Whether `path` is `folder` or lies below it.
bool Inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> InputsInsideOutput(const std::vector<std::string>& inputs,
                                            const std::string& outputFolder) {
    const fs::path output = Resolved(outputFolder);
    std::vector<fs::path> cleared;
    for (const char* name : {"VIDEO_TS", "AUDIO_TS", "Temp_DoNotDelete"})
        cleared.push_back(Resolved(fs::path(outputFolder) / name));

    std::vector<std::string> harmed;
    for (const std::string& input : inputs) {
        const fs::path path = Resolved(input);
        bool inside =
            path.parent_path() == output && IsIntermediateFileName(path.filename().string());
        for (const fs::path& folder : cleared)
            inside = inside || Inside(path, folder);
        if (inside)
            harmed.push_back(input);
    }
    return harmed;
}

} // namespace morvane::converter
