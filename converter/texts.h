// The converter's texts: every message, caption and question of the
// application "Ambrel", named once with its window (or string-table owner),
// its key and the built-in English. The translation layer answers the same
// (application, window, key) triples for other languages.
//
// Texts that take values mark them "%1", "%2" ...; Fill() puts them in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "shell/message.h"
#include "shell/texts.h"

namespace morvane::converter::texts {

inline constexpr std::string_view kApplication = "Ambrel";
// Window names form the second part of each key, so different windows can reuse the same key, such
// as "IDS_1".
inline constexpr std::string_view kMainWindow = "frmMain";
// Texts shared across windows sit under this owner rather than under a window.
inline constexpr std::string_view kCommonData = "dmCommonData";
inline constexpr std::string_view kProgressWindow = "frmProcess";
inline constexpr std::string_view kLaunchDialog = "frmLaunchBurner";

using shell::TextId;

// Main window: the title list, the presets and the Create-DVD run.
inline constexpr TextId kPresetsFileMissing{
    kApplication, kMainWindow, "IDS_1",
    "The presets file (Profiles/DVDProfile.xml) is missing. Please reinstall the program to "
    "restore it."};
inline constexpr TextId kNoOutputFolder{kApplication, kMainWindow, "IDS_2",
                                        "Please choose an output folder for the DVD."};
inline constexpr TextId kOutputOnOpticalDrive{
    kApplication, kMainWindow, "IDS_3",
    "The output folder is on a CD/DVD drive. Please choose a folder on a hard disk; the burner "
    "writes the disc afterwards."};
inline constexpr TextId kOutputFolderNotCreated{
    kApplication, kMainWindow, "IDS_4",
    "The output folder cannot be created. Please check the name and your rights, or choose "
    "another folder."};
inline constexpr TextId kNoTitles{
    kApplication, kMainWindow, "IDS_5",
    "There are no video files in the list. Please add at least one video file."};
inline constexpr TextId kDvdCreated{kApplication, kMainWindow, "IDS_6",
                                    "The DVD has been created successfully."};
inline constexpr TextId kCannotOpenFile{
    kApplication, kMainWindow, "IDS_7",
    "The file cannot be opened: its format is not supported or the file is damaged."};
inline constexpr TextId kNotATitle{
    kApplication, kMainWindow, "IDS_8",
    "This file cannot be a DVD title: it is a part of a DVD-Video disc (.ifo, .vob, .bup) or it "
    "has no playing time."};
inline constexpr TextId kCreateFailed{
    kApplication, kMainWindow, "IDS_9",
    "Creating the DVD failed. The diagnostic log in the Morvane folder of your documents tells "
    "more."};
inline constexpr TextId kReplaceVideoTs{
    kApplication, kMainWindow, "IDS_10",
    "The output folder already contains a VIDEO_TS folder. Its contents will be replaced. Do you "
    "want to continue?"};
inline constexpr TextId kBurnerNotStarted{
    kApplication, kMainWindow, "IDS_11",
    "The DVD has been created, but the burner program could not be started."};
inline constexpr TextId kInputMissing{kApplication, kMainWindow, "IDS_12",
                                      "The file does not exist."};
inline constexpr TextId kInputIsFolder{
    kApplication, kMainWindow, "IDS_13",
    "This is a folder, not a video file. Please add the video files it holds."};
// %1 takes the largest number of titles; Fill(text, {"N"}) gives "A DVD holds at most N titles;
// this file was not added."
inline constexpr TextId kTooManyTitles{kApplication, kMainWindow, "IDS_14",
                                       "A DVD holds at most %1 titles; this file was not added."};
// Two sizes in order: %1 is the size needed and %2 is the dual-layer capacity.
inline constexpr TextId kTooBigForDisc{
    kApplication, kMainWindow, "IDS_15",
    "The DVD would need %1, more than a dual-layer DVD holds (%2). Please remove titles or "
    "choose a preset of lower quality."};
// A question with two sizes in order: %1 is the size needed and %2 is the single-layer capacity.
inline constexpr TextId kNeedsDualLayer{
    kApplication, kMainWindow, "IDS_16",
    "The DVD will need %1, more than a single-layer DVD holds (%2): it can only be burned on a "
    "dual-layer DVD. Do you want to continue?"};
inline constexpr TextId kOutputFolderBusy{
    kApplication, kMainWindow, "IDS_17",
    "Another DVD is being created in this output folder right now. Please wait until it has "
    "finished, or choose another folder."};
inline constexpr TextId kInputInsideOutput{
    kApplication, kMainWindow, "IDS_18",
    "This file is inside the output folder's VIDEO_TS or Temp_DoNotDelete folder, which creating "
    "the DVD clears or writes. Nothing was deleted. Please move the file elsewhere, or choose "
    "another output folder."};
// `KeepDamagedSettingsAside` builds its warnings from this ID but replaces this text with each
// notice from the registry layer.
inline constexpr TextId kSettingsDamaged{
    kApplication, kMainWindow, "IDS_19",
    "The settings file was damaged and has been kept aside; the default settings are used."};
inline constexpr TextId kBurnerFailed{
    kApplication, kMainWindow, "IDS_20",
    "The DVD has been created, but the burner program reported a failure."};
inline constexpr TextId kPresetsFileFaulty{
    kApplication, kMainWindow, "IDS_21",
    "The presets file is faulty; only the presets before the fault can be used."};
// Four values in order: the total playing time, the disc size, the video bit rate that would fit,
// and the lowest acceptable bit rate.
inline constexpr TextId kTooLongToFit{
    kApplication, kMainWindow, "IDS_22",
    "The titles last %1 in all. To fit them on the disc of this preset (%2) the video would get "
    "%3 kbit/s, less than the %4 kbit/s it needs at least. Please remove titles or choose a "
    "preset for a larger disc."};
// "IDS_100" lies apart from the main window's "IDS_1".."IDS_22" run.
inline constexpr TextId kProgressCaption{kApplication, kMainWindow, "IDS_100", "Creating DVD"};

// Texts shared by the whole program: the question after refused files.
inline constexpr TextId kWeRecommend{kApplication, kCommonData, "IDS_1",
                                     "We recommend to try another program."};
inline constexpr TextId kVisitItsPage{kApplication, kCommonData, "IDS_2",
                                      "Would you like to visit its web page now?"};
inline constexpr TextId kSomeFilesRefused{
    kApplication, kCommonData, "IDS_4",
    "Some of the files could not be added to the list of DVD titles."};

// The progress window: its close button's two captions and its controls.
inline constexpr TextId kStop{kApplication, kProgressWindow, "IDS_1", "Stop"};
// Shares the progress window with `kStop`; the two are captions of the same close button.
inline constexpr TextId kClose{kApplication, kProgressWindow, "IDS_2", "Close"};
// Keys other than "IDS_n" name a window's caption or one of its controls.
inline constexpr TextId kProgressWindowCaption{kApplication, kProgressWindow, "Caption",
                                               "Conversion process"};
inline constexpr TextId kOutputFolderButton{kApplication, kProgressWindow, "btnOutput",
                                            "Output folder..."};

// The launch-burner dialog's controls.
inline constexpr TextId kLaunchCaption{kApplication, kLaunchDialog, "Caption", "Choose an action"};
inline constexpr TextId kLaunchTitle{kApplication, kLaunchDialog, "lblTitle",
                                     "When a DVD is created:"};
inline constexpr TextId kLaunchWait{kApplication, kLaunchDialog, "rbWait",
                                    "Start a DVD Burner and wait for a user command"};
inline constexpr TextId kLaunchAutoStart{kApplication, kLaunchDialog, "rbAutoStart",
                                         "Start a DVD Burner and begin a recording process"};
inline constexpr TextId kLaunchNothing{kApplication, kLaunchDialog, "rbNothing",
                                       "No actions to be taken"};
inline constexpr TextId kLaunchContinue{kApplication, kLaunchDialog, "btnContinue", "Continue"};
// The key is the control's name "Button1", used as it stands for the lookup.
inline constexpr TextId kLaunchCancel{kApplication, kLaunchDialog, "Button1", "Cancel"};

// Every text above, for checks over the whole table.
std::initializer_list<TextId> All();

// The text with "%1", "%2" ... replaced by the values in order.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// A message made of one text alone (see shell::MakeMessage).
inline shell::Message Make(shell::MessageKind kind, const TextId& id) {
    // No values are filled in here, so a text with "%1" needs `Fill()` and a message built from
    // the result.
    return shell::MakeMessage(kind, id);
}

// The question asked once after a batch of files in which some were
// refused: common "IDS_4", a blank line, common "IDS_1", a space, common
// "IDS_2".
shell::Message RefusedFilesQuestion();

} // namespace morvane::converter::texts
