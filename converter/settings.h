// The converter's settings: the registry keys it uses (the shell's
// ApplicationStores), the values it keeps in the user's key, the presets
// file with the stored choice, and a damaged settings file kept aside. The
// main window and ambrel-cli share these rules.
//
// Reads never fail: a value that is missing, stored with another type or
// unreadable gives its default, and the next write replaces it with a value
// of the right type. Writes report their failure as text and never throw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/load_presets.h"
#include "converter/preset_list.h"
#include "shell/application_stores.h"
#include "shell/message.h"

namespace morvane::converter {

inline constexpr const char* kConverterKey = "SOFTWARE\\Morvane\\Ambrel";

// What loading the presets came to.
struct PresetsLoad {
    std::string path;
    bool missing = false;    // no presets file: nothing loaded
    PresetLoadResult result; // the file's faults (result.ok when none)
};

class ConverterSettings {
public:
    // Values of the user's key and their defaults.
    static constexpr int32_t kDefaultLanguageIndex = 1;
    static constexpr int32_t kDefaultPreset = 1;
    static constexpr int32_t kDefaultLaunchBurner = 0;

    // The user's values, the installation's values for the converter, the
    // maker's values (program paths) and the link list.
    const shell::ApplicationStores& Stores() const { return stores_; }

    int32_t LanguageIndex() const;
    int32_t PresetIndex() const;
    bool FirstRun() const;
    // The launch choice, 0..2 as stored (other numbers are kept as they are:
    // the dialog reads anything but 0 and 1 as "do nothing").
    int32_t LaunchBurner() const;
    std::string LastOutputFolder() const;

    // The output folder to begin with: "LastOutputFolder" when it names an
    // existing folder, else the default output folder (made when missing),
    // without a trailing separator.
    std::string InitialOutputFolder() const;

    // The presets file: ProfilesFolder() + "DVDProfile.xml".
    static std::string PresetsPath();
    // Fills `list` from the presets file with the stored "Preset" choice.
    // A missing file leaves the list empty.
    PresetsLoad LoadPresets(PresetList& list) const;
    PresetsLoad LoadPresets(PresetList& list, const std::string& path) const;

    // Written at once: the first run is over; the folder chosen by a browse.
    // Empty on success, else what went wrong.
    std::string MarkFirstRunDone() const;
    std::string StoreLastOutputFolder(const std::string& folder) const;

    // What the end of a session writes; values left empty are not written.
    // "LastOutputFolder" is written only when it names an existing folder.
    struct Snapshot {
        std::optional<int32_t> preset; // the selected position, -1 for none
        std::optional<int32_t> launchBurner;
        std::optional<int32_t> languageIndex;
        std::optional<std::string> outputFolder;
    };
    // Writes every value it can; empty on success, else what went wrong.
    std::string Save(const Snapshot& snapshot) const;

private:
    shell::ApplicationStores stores_{kConverterKey};
};

// A user settings file that cannot be read (damaged, or not a settings file
// at all) is moved aside, never deleted, so the program goes on with default
// settings; each such file gives one warning naming where it was and where
// it is kept. Call once at start, before the settings or any component are
// used.
std::vector<shell::Message> KeepDamagedSettingsAside();

} // namespace morvane::converter
