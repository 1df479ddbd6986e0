// Path arithmetic that several layers need: the folder and name parts of a
// path, a path with its links and dot-dots resolved, and whether one path
// lies inside a folder. Paths are byte strings, as the file system has them.
#pragma once

#include <filesystem>
#include <string>

namespace morvane::paths {

// The folder part of `path`: "." when it has none, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// The last part of `path` (everything after the last '/').
std::string FileNameOf(const std::string& path);

// `path` made absolute with every link and "." / ".." resolved as far as it
// exists; a part that does not exist yet is kept as written (normalised).
std::filesystem::path Resolved(const std::filesystem::path& path);

// Whether `path` is `folder` or lies below it, part by part ("/a/bc" is not
// inside "/a/b"). Both are compared as given: resolve them first when links
// or dot-dots may be in play.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Whether `path` lies below `folder` and is not `folder` itself.
bool StrictlyInside(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace morvane::paths
