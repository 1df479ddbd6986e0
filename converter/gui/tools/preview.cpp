// ambrel-preview WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS] [VIDEO...]: shows
// one of the converter's windows in language number LANGUAGE of the
// translation file and saves a picture of it (scripts/screenshots.sh).
//
// WINDOWS: frmMain (with the VIDEOs as titles, when given), frmLaunchBurner,
// frmProcess (a run at 42 %).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include "converter/components.h"
#include "converter/gui/launch_dialog.h"
#include "converter/gui/main_window.h"
#include "converter/settings.h"
#include "platform/version/version.h"
#include "shell/qt/process_window.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/tools/preview_main.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

using namespace morvane;
using namespace morvane::converter::gui;

namespace {

// Closes the first modal window that comes up (the welcome window at start).
void DismissFirstModal() {
    // Polls every 20 ms, closes the first active modal widget it finds, then stops; the timer is
    // parented to the application.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            timer->stop();
        }
    });
    timer->start(20);
}

QImage ScreenArea(QWidget* widget) {
    // The frame geometry plus two pixels on each side is grabbed from the screen, which takes in
    // the window frame that grab() leaves out. For example, a frame at (10, 10) sized 300x200
    // gives the area (8, 8) sized 304x204.
    const QRect area = widget->frameGeometry().adjusted(-2, -2, 2, 2);
    return widget->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

} // namespace

int main(int argc, char** argv) {
    const shell::qt::preview::Tool tool{"ambrel-preview",
                                        " [VIDEO...]",
                                        {"frmMain", "frmLaunchBurner", "frmProcess"},
                                        -1,
                                        {"Ambrel",
                                         converter::kConverterKey,
                                         std::string(shell::translation::kConverterBuiltInLanguage),
                                         {}}};
    return shell::qt::preview::Main(
        argc, argv, tool,
        [](shell::qt::ShellApplication& shell, const shell::qt::preview::Request& request) {
            const QString& window = request.window;
            const QString& output = request.output;
            const std::vector<std::string>& videos = request.more;
            std::string error;
            // Without registered components the tool prints the error and exits with status 1
            // before any window exists.
            if (!converter::EnsureComponentsRegistered(converter::LibraryFolder(), &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            DismissFirstModal();
            TfrmMain main(shell);
            main.show();
            QWidget* target = &main;
            int result = 0;
            // Every timer handler captures locals by reference. These stay valid because
            // QApplication::exec below runs inside this scope.
            QTimer::singleShot(300, [&] {
                if (!videos.empty()) {
                    main.AddFiles(videos);
                    main.Session().Titles().ClearSelection();
                    // Indexes 1 and 2 are the second and third titles, so the picture has two
                    // selected rows.
                    main.Session().Titles().Select(1);
                    main.Session().Titles().Select(2);
                }
                if (window == "frmLaunchBurner") {
                    // This grab timer is armed before Choose is called, so it fires while the
                    // launch dialog is up. Its handler grabs the dialog with its frame, rejects it
                    // and quits.
                    QTimer::singleShot(400, [&] {
                        TfrmLaunchBurner& dialog = main.LaunchDialog();
                        if (!shell::qt::preview::Save(ScreenArea(&dialog), output))
                            result = 1;
                        dialog.reject();
                        QApplication::quit();
                    });
                    int32_t choice = 0;
                    main.LaunchDialog().Choose(choice);
                    return;
                }
                if (window == "frmProcess") {
                    main.Progress().BeginRun(main.OutputFolder());
                    main.Progress().SetProgress(42);
                    // For frmProcess, the process window is grabbed instead of the main window,
                    // after a run has been begun and set to 42 percent.
                    target = &main.ProcessWindow();
                }
                QTimer::singleShot(500, [&] {
                    // grab() renders just the widget, unlike ScreenArea; result becomes 1 only
                    // when saving fails.
                    if (!shell::qt::preview::Save(target->grab().toImage(), output))
                        result = 1;
                    if (target != &main)
                        main.Progress().EndRun(true);
                    QApplication::quit();
                });
            });
            QApplication::exec();
            return result;
        });
}
