// What the burner shows as its main window appears: the preferences (to pick
// a language) on the very first start, the welcome window on every later
// one, and nothing when the converter started it.
#pragma once

namespace morvane::burner::gui {

enum class StartDialog { None, Preferences, Welcome };

StartDialog ChooseStartDialog(bool fromApp, bool firstRun);

} // namespace morvane::burner::gui
