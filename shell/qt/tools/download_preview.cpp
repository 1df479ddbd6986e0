// morvane-download-preview WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS]: shows
// the download window or the thank-you window in language number LANGUAGE of
// the translation file and saves a picture of it. For looking at the windows
// in every language (scripts/screenshots.sh).
//
// WINDOWS: frmDownload (before the download), frmDownload.Progress (while
// one runs, part of the way through), frmFinishDownload.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "platform/version/version.h"
#include "shell/net/download_progress.h"
#include "shell/qt/download_texts.h"
#include "shell/qt/download_window.h"
#include "shell/qt/finish_download_window.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

using namespace morvane::shell;
using namespace morvane::shell::qt;

namespace {

void Usage() {
    std::fputs("usage: morvane-download-preview WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS]\n"
               "  WINDOW: frmDownload, frmDownload.Progress, frmFinishDownload\n",
               stderr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4 || argc > 5) {
        Usage();
        return 2;
    }
    const QString window = QString::fromLocal8Bit(argv[1]);
    const int language = std::atoi(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    ApplicationSetup setup{"Torvesk", "SOFTWARE\\Morvane\\Torvesk",
                           std::string(translation::kBurnerBuiltInLanguage),
                           argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString()};
    return RunProgram(nullptr, [&]() -> int {
        ShellApplication shell(setup);
        if (!shell.Languages().SetActiveLanguage(language)) {
            std::fprintf(stderr, "no language %d\n", language);
            return 1;
        }
        std::unique_ptr<QWidget> shown;
        if (window.startsWith("frmDownload")) {
            auto download = std::make_unique<TfrmDownload>(
                nullptr, shell.Languages(), "Ambrel: video files to DVD",
                QString::fromStdString(Text(kDownloadProgramQuestion)),
                "https://www.morvane.example.org/download/setup-ambrel.run",
                "/home/user/Morvane/Installations/setup-ambrel.run");
            if (window.endsWith(".Progress")) {
                // Part of the way through a download of 7.5 MB.
                const int64_t total = 7864320;
                const int64_t received = 3170304;
                download->ShowTransfer();
                download->ShowProgress(
                    *net::ProgressFillWidth(net::DownloadWindowCore::kTrackWidth, received, total),
                    *net::ProgressText(received, total));
            }
            shown = std::move(download);
        } else if (window == "frmFinishDownload") {
            shown = std::make_unique<TfrmFinishDownload>(nullptr, shell.Languages());
        } else {
            Usage();
            return 2;
        }
        shown->show();
        int result = 0;
        QTimer::singleShot(700, [&] {
            if (!shown->grab().toImage().save(output, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
                result = 1;
            }
            QApplication::quit();
        });
        app.exec();
        return result;
    });
}
