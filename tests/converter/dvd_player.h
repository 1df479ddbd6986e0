// Plays a DVD-Video folder the way a player does, with libdvdnav: starts at
// first play, presses the first button of a menu, and reads a title's
// blocks.
#pragma once

#include <string>

namespace morvane::converter::test {

struct PlayReport {
    bool opened = false;
    std::string error;
    int titles = 0;
    bool menuShown = false; // a menu with buttons came before the title
    int menuButtons = 0;
    int titleBlocks = 0; // blocks read while a title played
};

PlayReport PlayDvdFolder(const std::string& folder, int wantedTitleBlocks = 64);

} // namespace morvane::converter::test
