// A file written under a name of its own in the folder of its target and put
// in the target's place only when complete, so a failed or cancelled write
// never leaves a half-written file under the target's name and never touches
// the copy already there. Two writers of one target never share a file.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors/result.h"
#include "platform/process/process.h"

namespace morvane::shell::net {

class PartFile {
public:
    // Creates a new, empty file beside TARGET; fails when the target's folder
    // does not exist or cannot be written.
    static errors::Result<PartFile> Create(const std::string& target);

    PartFile(PartFile&& other) noexcept;
    PartFile& operator=(PartFile&&) = delete;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    // Removes the file unless it was committed.
    ~PartFile();

    const std::string& Path() const { return path_; }

    // Appends the bytes; false when the disk refuses them.
    bool Write(std::string_view bytes);
    // Flushes the file to the disk and renames it over the target (replacing
    // what was there). On failure the file is removed.
    errors::Status Commit();

private:
    PartFile(process::UniqueFd fd, std::string path, std::string target);
    void Discard() noexcept;

    process::UniqueFd fd_;
    std::string path_;
    std::string target_;
};

// Creates a new empty file FOLDER/PREFIX<something unique>SUFFIX and returns
// its path; empty when the folder cannot be written.
std::string CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix);

} // namespace morvane::shell::net
