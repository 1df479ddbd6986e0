/*
 * Answers text lookups from a built-in English table keyed by window and key; LoadText falls back
 * to the key, so an unknown key such as "IDS_99" shows as that string rather than as empty text.
 */
#include "burner/messages.h"

#include <map>
#include <utility>

namespace morvane::burner {

namespace {

using Table = std::map<std::pair<std::string_view, std::string_view>, std::string_view>;

// The function-local static is built once, on the first call, and its initialisation is
// thread-safe; its views point at string literals, so they stay valid for the program's life.
const Table& EnglishTexts() {
    static const Table table = {
        {{kMainForm, "IDS_1"}, "The burning engine could not be started. No recorder can be used."},
        {{kMainForm, "IDS_2"}, "No DVD recorder was found."},
        {{kMainForm, "IDS_3"},
         "This is not a DVD-Video folder. Choose a VIDEO_TS folder or the folder that holds one."},
        {{kMainForm, "IDS_4"},
         "There is no disc in the recorder. Insert a writable DVD and try again."},
        {{kMainForm, "IDS_5"}, "can be written on the disc."},
        {{kMainForm, "IDS_6"}, "are needed for the DVD folder."},
        {{kMainForm, "IDS_7"}, "The recorder could not start writing the disc."},
        {{kMainForm, "IDS_8"}, "Choose the DVD folder to burn first."},
        {{kMainForm, "IDS_9"},
         "The DVD folder is on the disc in the recorder. Copy it to your hard disk and burn the "
         "copy."},
        {{kMainForm, "IDS_10"}, "The DVD folder does not exist."},
        {{kMainForm, "IDS_11"}, "The DVD has been burned successfully."},
        {{kMainForm, "IDS_12"}, "Writing the disc failed."},
        {{kMainForm, "IDS_13"}, "There is not enough room on the disc."},
        {{kMainForm, "IDS_14"}, "Do you want to erase it and burn the DVD folder?"},
        {{kMainForm, "IDS_15"}, "The disc in the recorder already holds data."},
        {{kMainForm, "IDS_16"}, "Everything on the disc will be lost."},
        {{kMainForm, "IDS_17"}, "The disc cannot be erased in this recorder."},
        {{kMainForm, "IDS_18"},
         "The disc in the recorder already holds data and cannot be erased. Insert a blank DVD."},
        {{kMainForm, "IDS_19"}, "The disc in the recorder is not a DVD."},
        {{kMainForm, "IDS_20"}, "Insert a writable DVD and try again."},
        {{kMainForm, "IDS_21"}, "Choose the DVD folder"},
        {{kMainForm, "IDS_22"}, "Erasing the disc failed."},
        {{kMainForm, "IDS_100"}, "Burning the DVD"},
        {{kProcessForm, "IDS_1"}, "Stop"},
        {{kProcessForm, "IDS_2"}, "Close"},
    };
    return table;
}

} // namespace

std::string LoadText(std::string_view form, std::string_view key) {
    const auto& table = EnglishTexts();
    // The pair of views compares by characters, so any view equal to "frmMain" finds the entry,
    // not only kMainForm itself.
    auto it = table.find({form, key});
    // Copies into a new std::string, because on a miss the answer is the caller's key view, which
    // may point at storage that does not outlive the call.
    return std::string(it == table.end() ? key : it->second);
}

} // namespace morvane::burner
