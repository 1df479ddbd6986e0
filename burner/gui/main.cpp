// torvesk: the burner's desktop program. Command line: FOLDER [fromapp
// [autostart]] (the converter starts it so), or the DVD-Video folder a file
// manager hands it.
#include <QtCore/QElapsedTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include "burner/gui/main_window.h"
#include "platform/version/version.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

namespace {

// Shows WINDOW and lets it paint once (waiting a moment at most for the
// desktop to put it on the screen) before the start's slower steps.
void ShowAndPaint(QWidget& window) {
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (window.windowHandle() && !window.windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int main(int argc, char** argv) {
    // Without a display Qt would abort; the program says why and exits 1.
    if (!morvane::shell::qt::CheckDisplay("torvesk", "torvesk-cli", argc, argv))
        return 1;
    QApplication app(argc, argv);
    return morvane::shell::qt::RunProgram(nullptr, [&] {
        morvane::shell::qt::ShellApplication shell(
            {"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
             std::string(morvane::shell::translation::kBurnerBuiltInLanguage)});
        morvane::burner::gui::TfrmMain window(shell);
        // The window paints first; the drive scan and the show steps follow.
        ShowAndPaint(window);
        window.Start(QApplication::arguments().mid(1));
        return app.exec();
    });
}
