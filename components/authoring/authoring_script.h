// The authoring script that dvdauthor builds the DVD-Video folder from: one
// video manager with an optional first-play command, one titleset whose menus
// are the menu pages and whose titles are the project's titles.
//
// The video manager also holds the disc's title menu, which a player's TITLE
// key calls: it shows the first menu page, or restarts the first title on a
// disc without menus.
//
// The file is written as UTF-16LE code units without a byte-order mark under
// a declaration that reads UTF-8. Paths are inserted with the characters XML
// reserves (&, <, >, ", ') escaped; everything else is written as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/authoring/script_text.h"

namespace morvane::authoring {

enum FirstPlayKind : int32_t {
    kFirstPlayNone = 0,
    kFirstPlayJumpToTitle = 1,
    kFirstPlayJumpToMenu = 2
};
enum PostKind : int32_t { kPostJumpToTitle = 1, kPostCallMenu = 3, kPostExit = 4 };

struct ScriptButton {
    int32_t cmdType = 0, cmdOp1 = 0, cmdOp2 = 0;
    int32_t audioTrack = -1, spTrack = -1;
};

struct ScriptTitle {
    bool isPal = false;
    std::vector<double> chapters; // seconds, in the order added
    int32_t postKind = kPostExit;
    int32_t postOperand = 0;
};

struct ScriptProject {
    std::string outputFolder; // UTF-8, as passed to Save
    std::string tempFolder;   // UTF-8; file names are "<tempFolder>/menu_N.mpg" etc.
    int32_t firstPlayKind = kFirstPlayNone;
    int32_t firstPlayOperand = 0;
    // 16:9 titles and menus: shown letterboxed on a 4:3 screen, never cropped
    // to a pan-scan window (the streams carry none).
    bool wide = false;
    std::vector<std::vector<ScriptButton>> pages; // buttons of each menu page
    std::vector<ScriptTitle> titles;
};

// "<tempFolder>/zem_dvd_creater.xml", "<tempFolder>/menu_N.mpg", "<tempFolder>/movie_N.mpg".
std::string ScriptPath(const std::string& tempFolder);
std::string MenuVideoPath(const std::string& tempFolder, size_t page);
std::string MovieVideoPath(const std::string& tempFolder, size_t title);

// "HH:MM:SS.hh" of a chapter time: whole seconds and hundredths, both cut
// toward zero.
std::string ChapterTimeText(double seconds);

// What the script calls a file or folder: the path itself unless the caller
// maps it to a name of its own (tool_names.h).
using ScriptName = std::function<std::string(const std::string&)>;

// The script as text, and as the bytes of the file.
std::u16string AuthoringScriptText(const ScriptProject& project, const ScriptName& nameFor = {});
std::string AuthoringScriptBytes(const ScriptProject& project, const ScriptName& nameFor = {});

// Every path the script names: the output folder, then the menu videos, then
// the title videos.
std::vector<std::string> AuthoringScriptPaths(const ScriptProject& project);

} // namespace morvane::authoring
