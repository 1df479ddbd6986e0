// torvesk-preview WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS [FOLDER]]: shows
// one of the burner's windows in language number LANGUAGE of the
// translation file and saves a picture of it (scripts/screenshots.sh). It
// runs the real windows on the real core, with one scripted recorder and a
// registry of the caller's (MORVANE_REGISTRY_DIR).
//
// WINDOWS:
//   frmMain            the main window, empty
//   frmMain.Folder     with the DVD-Video folder FOLDER loaded; the size bar
//                      as for a disc of 3.1 GB, so the picture shows a fill
//   frmBurningOptions  the burning options
//   frmProcess         the progress window in the middle of a write
// It also prints how long the main window took to appear ("visible after
// N ms", from the start of main()).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "burner/gui/burning_options.h"
#include "burner/gui/main_window.h"
#include "burner/texts.h"
#include "components/burnengine/scripted_device.h"
#include "platform/version/version.h"
#include "shell/qt/animation_view.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/process_window.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/tools/preview_main.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

using namespace morvane;
using namespace morvane::burner::gui;

namespace {

// Reports when the window is first painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("visible after %lld ms\n", static_cast<long long>(clock_.elapsed()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer& clock_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    const shell::qt::preview::Tool tool{
        "torvesk-preview",
        " [FOLDER]",
        {"frmMain", "frmMain.Folder", "frmBurningOptions", "frmProcess"},
        1,
        {"Torvesk",
         "SOFTWARE\\Morvane\\Torvesk",
         std::string(shell::translation::kBurnerBuiltInLanguage),
         {}}};
    return shell::qt::preview::Main(
        argc, argv, tool,
        [&clock](shell::qt::ShellApplication& shell, const shell::qt::preview::Request& request) {
            const QString& window = request.window;
            const QString& output = request.output;
            const std::string folder = request.more.empty() ? "" : request.more.front();
            MainWindowOptions options;
            options.burner.scanDrives = false;
            burnengine::DeviceScript script;
            script.name = "HL-DT-ST DVDRAM GH24NSD1";
            options.burner.extraDevices.push_back(
                std::make_shared<burnengine::ScriptedDevice>(script));
            TfrmMain main(shell, options);
            FirstPaint paint(clock);
            main.installEventFilter(&paint);
            main.show();
            // The engine starts and the folder loads as at a start from the
            // converter, without the start's dialogs; a message is not shown.
            shell::qt::ScopedMessagePresenter quiet(
                [](QWidget*, const shell::Message&) { return shell::MessageButton::No; });
            main.Core().Initialize();
            if (!folder.empty())
                main.Core().LoadDvdFolder(folder, false);
            main.Core().LoadEjectOption();

            QWidget* target = &main;
            if (window == "frmMain.Folder") {
                main.ShowSize(burner::ComputeSizeBar(3.1e9, "."));
            } else if (window == "frmMain") {
                main.SetFolderText("");
                main.ShowSize(burner::ComputeSizeBar(0, "."));
            } else if (window == "frmBurningOptions") {
                target = &main.Options();
                QTimer::singleShot(0, [&] { main.Options().ShowOptions(); });
            } else if (window == "frmProcess") {
                auto& process = main.ProgressWindow();
                process.SetRandomSource([] { return 0; });
                auto& progress = main.Core().Progress();
                progress.BeginRun("/dev/sr0");
                progress.SetProgress(47);
                target = &process;
            }
            int result = 0;
            QTimer::singleShot(700, [&] {
                if (!shell::qt::preview::Save(target->grab().toImage(), output))
                    result = 1;
                main.Core().Progress().EndRun(false);
                QApplication::closeAllWindows();
                QApplication::exit(0);
            });
            QApplication::exec();
            return result;
        });
}
