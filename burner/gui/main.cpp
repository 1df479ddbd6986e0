// torvesk: the burner's desktop program. Command line: FOLDER [fromapp
// [autostart]] (the converter starts it so), or the DVD-Video folder a file
// manager hands it.
#include <QtWidgets/QApplication>

#include "burner/gui/main_window.h"
#include "platform/version/version.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return morvane::shell::qt::RunProgram(nullptr, [&] {
        morvane::shell::qt::ShellApplication shell(
            {"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
             std::string(morvane::shell::translation::kBurnerBuiltInLanguage)});
        morvane::burner::gui::TfrmMain window(shell);
        window.show();
        // The window paints first; the drive scan and the show steps follow.
        window.Start(QApplication::arguments().mid(1));
        return app.exec();
    });
}
