// What every preview tool shares (ambrel-preview, torvesk-preview,
// morvane-shell-preview, morvane-download-preview): the command line
// "WINDOW LANGUAGE OUTPUT.png [TRANSLATIONS] [MORE...]", the application and
// its shell in language number LANGUAGE, the usage text on a bad command
// line, and saving the picture. Each tool only says which windows it has and
// how to show one (scripts/screenshots.sh runs them all).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include "shell/qt/shell_application.h"

namespace morvane::shell::qt::preview {

struct Tool {
    const char* name;       // "ambrel-preview"
    const char* moreUsage;  // what may follow TRANSLATIONS, e.g. " [VIDEO...]"
    QStringList windows;    // the WINDOW names it shows
    int moreArguments;      // how many may follow TRANSLATIONS; -1: any number
    ApplicationSetup setup; // its translation file comes from the command line
};

struct Request {
    QString window;
    QString output;                // the PNG file to write
    std::vector<std::string> more; // the arguments after TRANSLATIONS
};

// Runs the tool: exit status 2 with the usage on a bad command line, 1 when
// the language does not exist or `show` fails, else what `show` returns.
// `show` runs with the QApplication and the shell made, the language active.
int Main(int argc, char** argv, const Tool& tool,
         const std::function<int(ShellApplication& shell, const Request& request)>& show);

// Writes `picture` to `output` as PNG; false (and a line on standard error)
// when it cannot.
bool Save(const QImage& picture, const QString& output);

} // namespace morvane::shell::qt::preview
