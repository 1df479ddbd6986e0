// The burner's texts: every message and caption its core shows, by window and
// key, with the built-in English. shell::Text() answers with the active
// translation. Code that needs to know which message it is compares these
// constants, never key strings.
#pragma once

#include <string_view>

#include "shell/texts.h"

namespace morvane::burner::texts {

// Each TextId below is built from this application name, one of the two window names and a key,
// followed by its built-in English.
inline constexpr std::string_view kApplication = "Torvesk";
// The main window's texts use keys from IDS_1 upward, and the progress window reuses IDS_1 and
// IDS_2, so a key is unique only together with its window name.
inline constexpr std::string_view kMainWindow = "frmMain";
// The window TProgressWindow presents; its two texts are the button captions that StartProgress
// and EndProgress switch between.
inline constexpr std::string_view kProgressWindow = "frmProcess";

using shell::TextId;

// The main window's string table.
inline constexpr TextId kEngineUnavailable{
    kApplication, kMainWindow, "IDS_1",
    "The burning engine could not be started. No recorder can be used."};
inline constexpr TextId kNoRecorder{kApplication, kMainWindow, "IDS_2",
                                    "No DVD recorder was found."};
inline constexpr TextId kNotADvdFolder{
    kApplication, kMainWindow, "IDS_3",
    "This is not a DVD-Video folder. Choose a VIDEO_TS folder or the folder that holds one."};
inline constexpr TextId kNoDisc{
    kApplication, kMainWindow, "IDS_4",
    "There is no disc in the recorder. Insert a writable DVD and try again."};
// IDS_5 and IDS_6 begin in lowercase and have no subject, so each completes a sentence whose start
// the caller supplies; a translation must work as such an ending.
inline constexpr TextId kSpaceOnDisc{kApplication, kMainWindow, "IDS_5",
                                     "can be written on the disc."};
inline constexpr TextId kSpaceNeeded{kApplication, kMainWindow, "IDS_6",
                                     "are needed for the DVD folder."};
inline constexpr TextId kWriteNotStarted{kApplication, kMainWindow, "IDS_7",
                                         "The recorder could not start writing the disc."};
inline constexpr TextId kNoFolderGiven{kApplication, kMainWindow, "IDS_8",
                                       "Choose the DVD folder to burn first."};
inline constexpr TextId kFolderOnTheDisc{
    kApplication, kMainWindow, "IDS_9",
    "The DVD folder is on the disc in the recorder. Copy it to your hard disk and burn the copy."};
inline constexpr TextId kFolderMissing{kApplication, kMainWindow, "IDS_10",
                                       "The DVD folder does not exist."};
inline constexpr TextId kBurnComplete{kApplication, kMainWindow, "IDS_11",
                                      "The DVD has been burned successfully."};
inline constexpr TextId kWriteFailed{kApplication, kMainWindow, "IDS_12",
                                     "Writing the disc failed."};
inline constexpr TextId kNotEnoughRoom{kApplication, kMainWindow, "IDS_13",
                                       "There is not enough room on the disc."};
// The only entry in this table that asks the user something; its "it" names nothing of its own, so
// it reads after a text that says what is on the disc.
inline constexpr TextId kEraseQuestion{kApplication, kMainWindow, "IDS_14",
                                       "Do you want to erase it and burn the DVD folder?"};
inline constexpr TextId kDiscHoldsData{kApplication, kMainWindow, "IDS_15",
                                       "The disc in the recorder already holds data."};
inline constexpr TextId kEraseWarning{kApplication, kMainWindow, "IDS_16",
                                      "Everything on the disc will be lost."};
inline constexpr TextId kCannotErase{kApplication, kMainWindow, "IDS_17",
                                     "The disc cannot be erased in this recorder."};
// Repeats the wording of IDS_15 and adds that the disc cannot be erased, so it stands on its own
// without a second text.
inline constexpr TextId kDiscNotErasable{
    kApplication, kMainWindow, "IDS_18",
    "The disc in the recorder already holds data and cannot be erased. Insert a blank DVD."};
inline constexpr TextId kNotADvd{kApplication, kMainWindow, "IDS_19",
                                 "The disc in the recorder is not a DVD."};
// The same sentence that ends IDS_4, kept as a text of its own.
inline constexpr TextId kInsertWritableDvd{kApplication, kMainWindow, "IDS_20",
                                           "Insert a writable DVD and try again."};
// A title rather than a message: like IDS_100 and the two button captions, it has no closing full
// stop.
inline constexpr TextId kChooseFolderTitle{kApplication, kMainWindow, "IDS_21",
                                           "Choose the DVD folder"};
inline constexpr TextId kEraseFailed{kApplication, kMainWindow, "IDS_22",
                                     "Erasing the disc failed."};
inline constexpr TextId kRecorderUnusable{kApplication, kMainWindow, "IDS_23",
                                          "The recorder cannot be used."};
inline constexpr TextId kImageComplete{kApplication, kMainWindow, "IDS_24",
                                       "The image file has been written successfully."};
// Ends in a colon, so it introduces the label that follows it in the shown text.
inline constexpr TextId kLabelWritten{kApplication, kMainWindow, "IDS_25",
                                      "The disc label was written as:"};
inline constexpr TextId kFolderCannotBeImaged{kApplication, kMainWindow, "IDS_26",
                                              "The DVD folder cannot be burned."};
// Keyed in the main window's table although it names the burn in progress; its key, IDS_100,
// stands apart from the run of IDS_1 to IDS_26.
inline constexpr TextId kProgressCaption{kApplication, kMainWindow, "IDS_100", "Burning the DVD"};

// The progress window's own texts: its close button while busy and after.
inline constexpr TextId kStop{kApplication, kProgressWindow, "IDS_1", "Stop"};
// Together with kStop, the only text under kProgressWindow; TProgressWindow starts with this
// caption and returns to it in EndProgress.
inline constexpr TextId kClose{kApplication, kProgressWindow, "IDS_2", "Close"};

} // namespace morvane::burner::texts
