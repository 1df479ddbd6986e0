/*
 * Builds the add-files dialog's filter list from a fixed table of file kinds, one entry per kind,
 * in table order. Each kind's patterns are stored separated by semicolons and are joined again
 * with spaces inside parentheses.
 */
#include "converter/gui/open_filter.h"

namespace morvane::converter::gui {

namespace {

struct Kind {
    const char* name;
    const char* patterns; // separated by ';'
};

// "*" and not "*.*": here a file name need not have an extension.
constexpr Kind kKinds[] = {
    {"All files", "*"},
    {"AVI files", "*.avi;*.ivf;*.div;*.divx"},
    {"MPEG files", "*.mpg;*.mpeg;*.mpe;*.mp4;*.m4v"},
    {"WMV files", "*.wmv;*.asf"},
    {"QuickTime files", "*.mov;*.qt"},
    {"Mobile video files", "*.3gp2;*.3gpp;*.3gp"},
    {"DVR-MS files", "*.dvr-ms"},
    {"FLV files", "*.flv"},
    {"AMV files", "*.amv"},
};

} // namespace

QStringList OpenDialogFilters() {
    QStringList filters;
    for (const Kind& kind : kKinds) {
        const QStringList patterns = QString::fromLatin1(kind.patterns).split(';');
        // For example {"WMV files", "*.wmv;*.asf"} becomes "WMV files (*.wmv *.asf)".
        filters << QString::fromLatin1(kind.name) + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

} // namespace morvane::converter::gui
