// The converter program from start to end: the settings file checked, the
// shell (run mark, component runtime, title "Ambrel", font, translations),
// the components registered, the main window with the command line's files,
// and the event loop until the main window closes.
//
// An error that escapes start-up is shown in a message box and the program
// ends with a failure status (1); otherwise the status of the event loop.
#pragma once

#include <string>
#include <vector>

class QApplication;

namespace morvane::converter::gui {

inline constexpr int kExitStartFailed = 1;

struct ProgramSetup {
    // The files named on the command line, in order.
    std::vector<std::string> files;
    // Where the component libraries are (empty: the installation's).
    std::string libraryFolder;
    // The translation file (empty: the installation's Translate.sib).
    std::string translationFile;
};

int RunConverterProgram(QApplication& application, const ProgramSetup& setup);

} // namespace morvane::converter::gui
