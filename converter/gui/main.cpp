// ambrel: the converter's window program. Every argument is a video file to
// add as a DVD title once the main window is up.
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include "converter/gui/program.h"
#include "converter/gui/startup_probe.h"
#include "platform/version/version.h"
#include "shell/qt/shell_application.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

int main(int argc, char** argv) {
    // Without a display Qt would abort; the program says why and exits 1.
    if (!morvane::shell::qt::CheckDisplay("ambrel", "ambrel-cli", argc, argv))
        return 1;
    QApplication application(argc, argv);
    morvane::converter::gui::InstallStartupProbe(application);
    morvane::converter::gui::ProgramSetup setup;
    const QStringList arguments = QApplication::arguments();
    // Each argument is one file; a relative one is taken from the folder the
    // program was started in, so the title's row shows its whole path.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        setup.files.push_back(QFileInfo(arguments[i]).absoluteFilePath().toStdString());
    return morvane::converter::gui::RunConverterProgram(application, setup);
}
