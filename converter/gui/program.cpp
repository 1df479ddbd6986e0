/*
 * Runs the converter GUI. It first moves a damaged settings file aside. Then, inside the shell's
 * RunProgram wrapper, it sets up the shell application, registers components, shows any settings
 * notices, shows the main window and runs the event loop.
 */
#include "converter/gui/program.h"

#include <stdexcept>

#include <QtWidgets/QApplication>

#include "converter/components.h"
#include "converter/gui/main_window.h"
#include "converter/settings.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"

namespace morvane::converter::gui {

int RunConverterProgram(QApplication& application, const ProgramSetup& setup) {
    // Set only once the event loop has returned, so any earlier exit from the wrapper is reported
    // as kExitStartFailed instead of the wrapper's status.
    bool ended = false;
    // A damaged settings file is moved aside before anything reads it.
    const std::vector<shell::Message> notices = KeepDamagedSettingsAside();
    const int status = shell::qt::RunProgram(nullptr, [&] {
        shell::qt::ShellApplication shell(
            {"Ambrel", kConverterKey, std::string(shell::translation::kConverterBuiltInLanguage),
             QString::fromStdString(setup.translationFile)});
        std::string error;
        const std::string libraries =
            setup.libraryFolder.empty() ? LibraryFolder() : setup.libraryFolder;
        // A registration failure is thrown so that start-up stops before the main window is built.
        if (!EnsureComponentsRegistered(libraries, &error))
            throw std::runtime_error(error);
        for (const shell::Message& notice : notices)
            shell::qt::ShowMessage(nullptr, notice);

        TfrmMain window(shell, setup.files);
        window.show();
        const int result = application.exec();
        ended = true;
        return result;
    });
    return ended ? status : kExitStartFailed;
}

} // namespace morvane::converter::gui
