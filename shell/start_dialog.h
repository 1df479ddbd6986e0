// What an application shows as its main window appears: the preferences (to
// pick a language) on the very first start, the welcome window on every
// later one, and nothing when another of our programs started it.
#pragma once

namespace morvane::shell {

enum class StartDialog { None, Preferences, Welcome };

StartDialog ChooseStartDialog(bool fromApp, bool firstRun);

} // namespace morvane::shell
