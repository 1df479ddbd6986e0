/*
 * Parses a preview tool's command line, checks it against the tool's window list and argument
 * limit, and builds the shell with the chosen translation file. After activating language number
 * LANGUAGE, it hands the window, output path and extra arguments to the tool's show callback.
 * QApplication exists before any checking, so show runs inside the event-loop-capable application.
 */
#include "shell/qt/tools/preview_main.h"

#include <cstdio>
#include <cstdlib>

#include <QtWidgets/QApplication>

namespace morvane::shell::qt::preview {

namespace {

void Usage(const Tool& tool) {
    std::fprintf(stderr, "usage: %s WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS]%s\n  WINDOW: %s\n",
                 tool.name, tool.moreUsage, qPrintable(tool.windows.join(", ")));
}

} // namespace

int Main(int argc, char** argv, const Tool& tool,
         const std::function<int(ShellApplication& shell, const Request& request)>& show) {
    QApplication app(argc, argv);
    // With moreArguments 0, most is 5, so at most argv[4] (TRANSLATIONS) is accepted. A value of
    // -1 makes argc itself the limit.
    const int most = tool.moreArguments < 0 ? argc : 5 + tool.moreArguments;
    if (argc < 4 || argc > most || !tool.windows.contains(QString::fromLocal8Bit(argv[1]))) {
        Usage(tool);
        return 2;
    }
    Request request;
    request.window = QString::fromLocal8Bit(argv[1]);
    // atoi yields 0 for non-numeric text, so such a LANGUAGE is tried as language 0.
    const int language = std::atoi(argv[2]);
    request.output = QString::fromLocal8Bit(argv[3]);
    if (argc > 5)
        request.more.assign(argv + 5, argv + argc);
    ApplicationSetup setup = tool.setup;
    setup.translationFile = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    return RunProgram(nullptr, [&]() -> int {
        ShellApplication shell(setup);
        if (!shell.Languages().SetActiveLanguage(language)) {
            std::fprintf(stderr, "no language %d\n", language);
            return 1;
        }
        return show(shell, request);
    });
}

bool Save(const QImage& picture, const QString& output) {
    if (picture.save(output, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    return false;
}

} // namespace morvane::shell::qt::preview
