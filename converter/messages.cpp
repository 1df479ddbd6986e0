/*
 * Each string table is a constant array of key-text pairs searched in order by Lookup, and
 * MessageText picks the array for the table. A key found nowhere comes back unchanged, so a
 * missing text shows its key instead of nothing. MainMessage and RefusedFilesQuestion build
 * Message values from these texts and leave the file field empty.
 */
#include "converter/messages.h"

#include <array>
#include <utility>

namespace morvane::converter {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Keys are unique only within one table: IDS_1 here and IDS_1 in kCommonData are different texts.
// Numbers need not be consecutive; kCommonData has no IDS_3.
constexpr std::array kMainWindow{
    Entry{"IDS_1", "The presets file (Profiles/DVDProfile.xml) is missing. Please reinstall the "
                   "program to restore it."},
    Entry{"IDS_2", "Please choose an output folder for the DVD."},
    Entry{"IDS_3", "The output folder is on a CD/DVD drive. Please choose a folder on a hard "
                   "disk; the burner writes the disc afterwards."},
    Entry{"IDS_4", "The output folder cannot be created. Please check the name and your rights, "
                   "or choose another folder."},
    Entry{"IDS_5", "There are no video files in the list. Please add at least one video file."},
    Entry{"IDS_6", "The DVD has been created successfully."},
    Entry{"IDS_7", "The file cannot be opened: its format is not supported or the file is "
                   "damaged."},
    Entry{"IDS_8", "This file cannot be a DVD title: it is a part of a DVD-Video disc (.ifo, "
                   ".vob, .bup) or it has no playing time."},
    Entry{"IDS_9", "Creating the DVD failed. The diagnostic log in the Morvane folder of your "
                   "documents tells more."},
    Entry{"IDS_10", "The output folder already contains a VIDEO_TS folder. Its contents will be "
                    "replaced. Do you want to continue?"},
    Entry{"IDS_11", "The DVD has been created, but the burner program could not be started."},
    Entry{"IDS_100", "Creating DVD"},
};

constexpr std::array kCommonData{
    Entry{"IDS_1", "We recommend to try another program."},
    Entry{"IDS_2", "Would you like to visit its web page now?"},
    Entry{"IDS_4", "Some of the files could not be added to the list of DVD titles."},
};

constexpr std::array kProgressWindow{
    Entry{"IDS_1", "Stop"},
    Entry{"IDS_2", "Close"},
};

// The first matching entry wins; a linear search suffices for tables of about a dozen entries.
template <size_t N> std::string Lookup(const std::array<Entry, N>& table, std::string_view key) {
    for (const Entry& entry : table) {
        if (entry.first == key)
            return std::string(entry.second);
    }
    return std::string(key);
}

} // namespace

std::string MessageText(StringTable table, std::string_view key) {
    switch (table) {
    case StringTable::MainWindow:
        return Lookup(kMainWindow, key);
    case StringTable::CommonData:
        return Lookup(kCommonData, key);
    case StringTable::ProgressWindow:
        return Lookup(kProgressWindow, key);
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return std::string(key);
}

Message MainMessage(MessageKind kind, std::string_view key) {
    // The key is kept beside its text, and the file field is left empty.
    return {kind, std::string(key), MessageText(StringTable::MainWindow, key), {}};
}

Message RefusedFilesQuestion() {
    std::string text = MessageText(StringTable::CommonData, "IDS_4") + "\n\n" +
                       MessageText(StringTable::CommonData, "IDS_1") + " " +
                       MessageText(StringTable::CommonData, "IDS_2");
    // Keyed by IDS_4 although its text joins three entries of the common table.
    return {MessageKind::Confirmation, "IDS_4", std::move(text), {}};
}

} // namespace morvane::converter
