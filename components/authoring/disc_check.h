// The last step of a build: the finished DVD-Video folder is played through
// libdvdnav as a player would, and every place the navigation leads to is
// compared with what the project says. It reads navigation, not whole
// titles: a title is left at its start and taken up again a few blocks
// before its end.
//
// What is checked:
// - the disc has as many titles as the project and starts where the
//   first-play command says;
// - the TITLE key shows the first menu page (the first title on a disc
//   without menus) and the MENU key the first menu page;
// - every menu page shows as many buttons as it has, and every button leads
//   to the title and chapter, the page or the end of play it names;
// - every title starts, reaches its end, and goes on where its post
//   command says (the next title, the menu, the end of play).
// Buttons that resume or only pick audio or subtitles, and post commands
// that call a menu on a disc without one, are not followed.
#pragma once

#include <string>

#include "components/authoring/authoring_script.h"

namespace morvane::authoring {

struct DiscCheckResult {
    bool ok = false;
    // One line for the user: "Disc check: 9 titles, 2 menu pages, 11 buttons:
    // all lead where they should", or "Disc check failed: " and the first
    // fault found ("button 2 of menu page 1 leads to title 3 instead of
    // title 2").
    std::string line;
};

DiscCheckResult CheckDisc(const std::string& folder, const ScriptProject& project);

} // namespace morvane::authoring
