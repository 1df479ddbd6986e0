// Which file a path names at a moment: its device, inode, size and
// modification time. The same identity later means the same content.
#pragma once

#include <cstdint>

#include <sys/stat.h>

namespace morvane::videoconverter {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    [[nodiscard]] static FileIdentity Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec),
                static_cast<int64_t>(st.st_mtim.tv_nsec)};
    }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace morvane::videoconverter
