// For the start-up benchmark: with MORVANE_STARTUP_PROBE=FILE in the
// environment the program writes into FILE when its first window and its
// main window were first drawn (CLOCK_MONOTONIC nanoseconds, one
// "NAME NANOSECONDS" line each), closes a dialog shown before the main
// window at once, and ends as soon as the main window has been drawn.
// Without the variable nothing is installed.
#pragma once

class QApplication;

namespace morvane::converter::gui {

inline constexpr const char* kStartupProbeVariable = "MORVANE_STARTUP_PROBE";

void InstallStartupProbe(QApplication& application);

} // namespace morvane::converter::gui
