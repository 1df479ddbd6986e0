// The names under which dvdauthor and spumux reach our files.
//
// Their scripts are UTF-16 text, so a path that is not valid UTF-8 (file
// names on Linux are bytes) or holds a control character cannot be written
// into them. Then the tool runs in a working folder of ours (the project's
// temporary folder), files directly in it are named by their plain names,
// and every other path is reached through a symbolic link made there for the
// run. When every path can be written as it is, nothing changes: the script
// holds the paths themselves and the tool runs where we run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace morvane::authoring {

class ToolNames {
public:
    // Decides for all the paths one script will hold. Failure to make a link
    // leaves Ok() false with the reason in Error().
    ToolNames(const std::string& workFolder, const std::vector<std::string>& paths);
    // Removes the links it made.
    ~ToolNames();
    ToolNames(const ToolNames&) = delete;
    ToolNames& operator=(const ToolNames&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The name to write into the script for one of the paths given.
    std::string For(const std::string& path) const;
    // The folder the tool must run in; empty when it runs where we run.
    const std::string& WorkingFolder() const { return workingFolder_; }
    // `path` as the tool, started in WorkingFolder(), reaches it on its
    // command line.
    std::string OnCommandLine(const std::string& path) const;

private:
    std::string workingFolder_;
    std::map<std::string, std::string> names_;
    std::vector<std::string> links_; // full paths of the links made
    std::string error_;
};

// `path` made absolute against the current folder (bytes as they are).
std::string AbsolutePath(const std::string& path);

} // namespace morvane::authoring
