// The shell's own texts that are not a control's caption or hint: the
// captions of the message dialog and its buttons, and the pieces the shell's
// windows compose at run time. Control texts are translated by control name
// (the window translator); these by key, like every string table.
#pragma once

#include <array>

#include "shell/texts.h"

namespace morvane::shell::translation {

inline constexpr std::string_view kShellApplication = "Shell";
inline constexpr std::string_view kDialogsWindow = "Dialogs";

// Message dialog captions, by the kind of message.
inline constexpr TextId kWarningCaption{kShellApplication, kDialogsWindow, "Warning", "Warning"};
inline constexpr TextId kErrorCaption{kShellApplication, kDialogsWindow, "Error", "Error"};
inline constexpr TextId kInformationCaption{kShellApplication, kDialogsWindow, "Information",
                                            "Information"};
inline constexpr TextId kConfirmCaption{kShellApplication, kDialogsWindow, "Confirm", "Confirm"};

// Message dialog buttons.
inline constexpr TextId kYesButton{kShellApplication, kDialogsWindow, "Yes", "&Yes"};
inline constexpr TextId kNoButton{kShellApplication, kDialogsWindow, "No", "&No"};
inline constexpr TextId kOkButton{kShellApplication, kDialogsWindow, "OK", "OK"};
inline constexpr TextId kCancelButton{kShellApplication, kDialogsWindow, "Cancel", "Cancel"};
inline constexpr TextId kAbortButton{kShellApplication, kDialogsWindow, "Abort", "&Abort"};
inline constexpr TextId kRetryButton{kShellApplication, kDialogsWindow, "Retry", "&Retry"};
inline constexpr TextId kIgnoreButton{kShellApplication, kDialogsWindow, "Ignore", "&Ignore"};
inline constexpr TextId kAllButton{kShellApplication, kDialogsWindow, "All", "&All"};
inline constexpr TextId kNoToAllButton{kShellApplication, kDialogsWindow, "NoToAll", "N&o to All"};
inline constexpr TextId kYesToAllButton{kShellApplication, kDialogsWindow, "YesToAll",
                                        "Yes to &All"};
inline constexpr TextId kHelpButton{kShellApplication, kDialogsWindow, "Help", "&Help"};

inline constexpr std::array kDialogTexts{
    kWarningCaption, kErrorCaption, kInformationCaption, kConfirmCaption, kYesButton,
    kNoButton,       kOkButton,     kCancelButton,       kAbortButton,    kRetryButton,
    kIgnoreButton,   kAllButton,    kNoToAllButton,      kYesToAllButton, kHelpButton,
};

// The toolbar's support hint: this text, then the support address.
inline constexpr TextId kSupportHintPrefix{kShellApplication, "frToolBar", "IDS_1", "e-mail: "};

} // namespace morvane::shell::translation
