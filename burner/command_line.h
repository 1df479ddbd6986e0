// How a folder arrives from outside: the command line (the converter passes
// the folder, then "fromapp" and maybe "autostart") and dropped files.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvane::burner {

// The folder to try for NAME: the folder of NAME (with a trailing separator)
// when NAME is an existing file, otherwise NAME itself.
std::string CandidateFolder(const std::string& name);

struct BurnerCommandLine {
    bool accepted = false;  // some argument was loaded
    bool fromApp = false;   // "fromapp" after the accepted argument
    bool autostart = false; // "autostart" after the accepted argument
    bool showError = false; // there were arguments and none was accepted
};

// Tries the arguments in order with LOAD (which receives the candidate
// folder) until one is accepted; only the arguments after it are looked at
// for "fromapp" and "autostart" (exact words), and the look stops once both
// are found.
BurnerCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::function<bool(const std::string&)>& load);

} // namespace morvane::burner
