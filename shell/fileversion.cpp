#include "shell/fileversion.h"

#include "platform/version/version.h"

namespace morvane::shell {

std::string GetFileVersionText(const std::string& file) {
    try {
        return version::ReadFileVersion(file);
    } catch (...) {
        return version::kUnknownVersion; // out of memory: the version is unknown
    }
}

} // namespace morvane::shell
