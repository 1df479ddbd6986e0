/*
 * Chooses how dvdauthor and spumux reach each path: when the work folder and all paths fit in a
 * script, each maps to itself; otherwise the tool runs in the absolute work folder, files directly
 * in it go by plain name, and the rest by numbered symbolic links there, removed by the
 * destructor.
 */
#include "components/authoring/tool_names.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "components/authoring/script_text.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    std::string here(4096, '\0');
    // getcwd reports ERANGE when the buffer is too short, so the size doubles (4096, 8192, ...);
    // any other error returns the path unchanged.
    while (::getcwd(here.data(), here.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        here.resize(here.size() * 2);
    }
    here.resize(std::strlen(here.c_str()));
    return path.empty() ? here : here + "/" + path;
}

ToolNames::ToolNames(const std::string& workFolder, const std::vector<std::string>& paths) {
    bool carried = ScriptCanCarry(workFolder);
    for (const std::string& path : paths)
        carried = carried && ScriptCanCarry(path);
    if (carried) {
        for (const std::string& path : paths)
            names_[path] = path;
        return;
    }
    workingFolder_ = AbsolutePath(workFolder);
    // Trailing slashes go so that "/tmp/w/" still matches "/tmp/w/a.vob"; a lone "/" is kept.
    std::string folder = workFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    for (const std::string& path : paths) {
        // A repeated path keeps its first name and gets no second link.
        if (names_.count(path))
            continue;
        // A file directly in the working folder goes by its own name.
        if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/') {
            std::string name = path.substr(folder.size() + 1);
            if (name.find('/') == std::string::npos && ScriptCanCarry(name)) {
                names_[path] = name;
                continue;
            }
        }
        // Numbered by links made so far: the third link is zem_link_2.
        const std::string name = "zem_link_" + std::to_string(links_.size());
        const std::string link = workingFolder_ + "/" + name;
        // A link of ours left by an earlier run that ended abruptly.
        if (struct stat st{}; ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            (void)::unlink(link.c_str());
        // On failure the loop ends; links already made stay in links_ for the destructor to
        // remove.
        if (::symlink(AbsolutePath(path).c_str(), link.c_str()) != 0) {
            error_ = std::string(std::strerror(errno)) + " while making a link in " +
                     unicode::DisplayUtf8(workingFolder_);
            return;
        }
        links_.push_back(link);
        names_[path] = name;
    }
}

ToolNames::~ToolNames() {
    for (const std::string& link : links_)
        (void)::unlink(link.c_str());
}

std::string ToolNames::For(const std::string& path) const {
    auto found = names_.find(path);
    return found == names_.end() ? path : found->second;
}

std::string ToolNames::OnCommandLine(const std::string& path) const {
    return workingFolder_.empty() ? path : AbsolutePath(path);
}

} // namespace morvane::authoring
