/*
 * Turns a list of arguments into a folder to load and two flags. Each argument goes through
 * CandidateFolder to the caller's loader in order, and the flag words are looked for only among
 * the arguments after the first one accepted.
 */
#include "burner/command_line.h"

#include <sys/stat.h>

namespace morvane::burner {

std::string CandidateFolder(const std::string& name) {
    struct stat st {};
    if (!name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        auto slash = name.find_last_of('/');
        if (slash == std::string::npos)
            return "./";
        // The trailing slash is kept: /d/VIDEO_TS/a.ifo gives /d/VIDEO_TS/.
        return name.substr(0, slash + 1);
    }
    return name;
}

BurnerCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::function<bool(const std::string&)>& load) {
    BurnerCommandLine result;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!load(CandidateFolder(args[i])))
            continue;
        result.accepted = true;
        for (size_t j = i + 1; j < args.size() && !(result.fromApp && result.autostart); ++j) {
            if (args[j] == "fromapp")
                result.fromApp = true;
            else if (args[j] == "autostart")
                result.autostart = true;
        }
        return result;
    }
    // An empty list is not an error, but arguments of which none was accepted are.
    result.showError = !args.empty();
    return result;
}

} // namespace morvane::burner
