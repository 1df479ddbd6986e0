/*
 * Each input is resolved and marked when it lies inside one of the three cleared folders. It is
 * also marked when it sits directly in the output folder with an intermediate file's name. Marked
 * inputs are returned in their given order.
 */
#include "converter/inputs_in_output.h"

#include <filesystem>

#include "converter/run_folder.h"
#include "platform/paths/paths.h"

namespace morvane::converter {

namespace fs = std::filesystem;

std::vector<std::string> InputsInsideOutput(const std::vector<std::string>& inputs,
                                            const std::string& outputFolder) {
    // The output folder is resolved just as the inputs are, so the parent comparison sees through
    // links on either side.
    const fs::path output = paths::Resolved(outputFolder);
    std::vector<fs::path> cleared;
    for (const char* name : {"VIDEO_TS", "AUDIO_TS", "Temp_DoNotDelete"})
        cleared.push_back(paths::Resolved(fs::path(outputFolder) / name));

    std::vector<std::string> harmed;
    for (const std::string& input : inputs) {
        const fs::path path = paths::Resolved(input);
        bool inside =
            path.parent_path() == output && IsIntermediateFileName(path.filename().string());
        for (const fs::path& folder : cleared)
            inside = inside || paths::Inside(path, folder);
        if (inside)
            harmed.push_back(input);
    }
    return harmed;
}

} // namespace morvane::converter
