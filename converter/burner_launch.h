// Starting the burner program on a new DVD folder.
//
// The burner reads its command line as: the folder, then "fromapp" (started
// by the converter), then "autostart" when it is to begin recording at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace morvane::converter {

// What to do when a DVD is ready (the launch choice).
enum LaunchChoice : int32_t {
    kLaunchWait = 0,      // start the burner and wait for the user
    kLaunchAutoStart = 1, // start the burner and begin recording
    kLaunchNothing = 2,   // no action
};

// The burner's parameter text: the folder in double quotes, " \"fromapp\" ",
// and for choice 1 " \"autostart\" " as well, so the text ends in one space
// and two spaces stand between the two quoted words.
std::string BurnerParameters(const std::string& outputFolder, int32_t launchChoice);

// The same parameters as separate arguments (no quoting involved), as they
// reach a program started without a shell. A folder name holding a double
// quote still arrives whole.
std::vector<std::string> BurnerArguments(const std::string& outputFolder, int32_t launchChoice);

// Where the installation keeps the burner's program path (local machine).
inline constexpr const char* kAppPathsKey = "SOFTWARE\\Morvane\\AppPaths";
inline constexpr const char* kBurnerValue = "Torvesk";

// Whether a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or the
// user chose the window system through QT_QPA_PLATFORM (e.g. offscreen).
bool DisplayAvailable();

// The burner program, the first of: the file the value "Torvesk" of the
// local machine's SOFTWARE\Morvane\AppPaths names, when it exists; the
// burner application "torvesk" in `programFolder` (the converter's own
// folder); the command-line burner "torvesk-cli" there. Empty when none is
// found. A value of another type counts as absent.
// Without a display (`display` false) the burner's window cannot open: the
// command-line burner "torvesk-cli" beside the program found is started
// instead; where there is none, the choice above stands.
std::string FindBurnerProgram(const std::string& programFolder, bool display = DisplayAvailable());

// Starts `program` with `arguments` as a child process, without a shell.
[[nodiscard]] morvane::errors::Result<morvane::process::Child>
StartBurner(const std::string& program, const std::vector<std::string>& arguments);

} // namespace morvane::converter
