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
#include "shell/qt/tools/preview_main.h"
#include "shell/translation/language_dispatcher.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

using namespace morvane::shell;
using namespace morvane::shell::qt;

namespace {} // namespace

int main(int argc, char** argv) {
    const preview::Tool tool{"morvane-download-preview",
                             "",
                             {"frmDownload", "frmDownload.Progress", "frmFinishDownload"},
                             0,
                             {"Torvesk",
                              "SOFTWARE\\Morvane\\Torvesk",
                              std::string(translation::kBurnerBuiltInLanguage),
                              {}}};
    return preview::Main(
        argc, argv, tool, [](ShellApplication& shell, const preview::Request& request) {
            const QString& window = request.window;
            const QString& output = request.output;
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
                        *net::ProgressFillWidth(net::DownloadWindowCore::kTrackWidth, received,
                                                total),
                        *net::ProgressText(received, total));
                }
                shown = std::move(download);
            } else if (window == "frmFinishDownload") {
                shown = std::make_unique<TfrmFinishDownload>(nullptr, shell.Languages());
            }
            shown->show();
            int result = 0;
            QTimer::singleShot(700, [&] {
                if (!preview::Save(shown->grab().toImage(), output))
                    result = 1;
                QApplication::quit();
            });
            QApplication::exec();
            return result;
        });
}
