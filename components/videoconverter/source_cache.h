// The answers of earlier looks at source files, for the life of the process.
// A file is known again only while it keeps its identity: the same device,
// inode, size and modification time. Every object of the library shares it,
// so a file added to a list and converted later is read ahead only once.
#pragma once

#include <optional>
#include <string>

#include "components/videoconverter/file_identity.h"
#include "components/videoconverter/source_probe.h"

namespace morvane::videoconverter {

// Thread-safe; holds at most a few hundred answers (the oldest go first).
class SourceCache {
public:
    [[nodiscard]] static SourceCache& Instance();

    [[nodiscard]] std::optional<SourceInfo> Find(const FileIdentity& file) const;
    void Store(const FileIdentity& file, const SourceInfo& info);
    void Clear();
};

} // namespace morvane::videoconverter
