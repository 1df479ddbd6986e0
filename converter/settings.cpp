/*
 * Reads and writes the converter's values in the user's registry store. Every read falls back to
 * its default when an exception is thrown, and every write turns an exception into a message.
 * `Save` joins the messages of its writes into one text separated by "; ". Presets load with the
 * stored Preset index. The initial output folder comes from `LastOutputFolder` when that names an
 * existing folder. `KeepDamagedSettingsAside` opens the user's key once and turns each notice from
 * the registry layer into a warning message.
 */
#include "converter/settings.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "converter/texts.h"
#include "platform/registry/registry.h"
#include "shell/folders.h"

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

// Runs a read; any failure (a value of another type, an unreadable store)
// gives the default.
template <class T, class Read> T ReadOr(T fallback, Read read) {
    // Only `std::exception` and classes derived from it become the fallback; anything else still
    // propagates to the caller.
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

// Runs a write; the failure as text.
template <class Write> std::string Written(Write write) {
    // Exceptions derived from `std::exception` become their `what()` text, and an empty string
    // means the write succeeded.
    try {
        write();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void Append(std::string& errors, const std::string& error) {
    // Empty errors are skipped so that successful writes add no separator; for example, "a", then
    // "", then "b" gives "a; b".
    if (error.empty())
        return;
    if (!errors.empty())
        errors += "; ";
    errors += error;
}

std::string WithoutTrailingSeparator(std::string folder) {
    // Trailing slashes are stripped, but a lone "/" is kept as the root; for example,
    // "/data/out//" becomes "/data/out".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    // An empty path is rejected before any filesystem call, and the `error_code` overload keeps an
    // unreadable path from throwing.
    return !path.empty() && fs::is_directory(path, ec);
}

} // namespace

int32_t ConverterSettings::LanguageIndex() const {
    return ReadOr(kDefaultLanguageIndex,
                  [&] { return stores_.user.ReadInteger("LanguageIndex", kDefaultLanguageIndex); });
}

int32_t ConverterSettings::PresetIndex() const {
    return ReadOr(kDefaultPreset,
                  [&] { return stores_.user.ReadInteger("Preset", kDefaultPreset); });
}

bool ConverterSettings::FirstRun() const {
    return stores_.FirstRun();
}

int32_t ConverterSettings::LaunchBurner() const {
    return ReadOr(kDefaultLaunchBurner,
                  [&] { return stores_.user.ReadInteger("LaunchBurner", kDefaultLaunchBurner); });
}

std::string ConverterSettings::LastOutputFolder() const {
    return ReadOr(std::string(), [&] { return stores_.user.ReadString("LastOutputFolder", ""); });
}

std::string ConverterSettings::InitialOutputFolder() const {
    const std::string last = LastOutputFolder();
    // The stored folder is used only while it still exists as a folder; otherwise the shell's
    // default is used.
    if (IsFolder(last))
        return WithoutTrailingSeparator(last);
    return WithoutTrailingSeparator(shell::DefaultOutputFolder());
}

std::string ConverterSettings::PresetsPath() {
    return shell::ProfilesFolder() + kPresetFileName;
}

PresetsLoad ConverterSettings::LoadPresets(PresetList& list) const {
    return LoadPresets(list, PresetsPath());
}

PresetsLoad ConverterSettings::LoadPresets(PresetList& list, const std::string& path) const {
    PresetsLoad load;
    load.path = path;
    std::error_code ec;
    // An error from exists() is treated like a missing file: the list is cleared and the load is
    // marked missing.
    if (!fs::exists(path, ec)) {
        list.Clear();
        load.missing = true;
        return load;
    }
    // A failed read of "Preset" passes `kDefaultPreset` here.
    load.result = converter::LoadPresets(list, path, PresetIndex());
    return load;
}

std::string ConverterSettings::MarkFirstRunDone() const {
    const errors::Status done = stores_.MarkFirstRunDone();
    // A true status gives an empty string, and a false one gives its message.
    return done ? std::string() : done.Message();
}

std::string ConverterSettings::StoreLastOutputFolder(const std::string& folder) const {
    return Written([&] { stores_.user.WriteString("LastOutputFolder", folder); });
}

std::string ConverterSettings::Save(const Snapshot& snapshot) const {
    std::string errors;
    // Each value is written on its own, so one failed write does not stop the others.
    if (snapshot.launchBurner)
        Append(errors,
               Written([&] { stores_.user.WriteInteger("LaunchBurner", *snapshot.launchBurner); }));
    if (snapshot.preset)
        Append(errors, Written([&] { stores_.user.WriteInteger("Preset", *snapshot.preset); }));
    if (snapshot.languageIndex)
        Append(errors, Written([&] {
                   stores_.user.WriteInteger("LanguageIndex", *snapshot.languageIndex);
               }));
    // An output folder that does not exist is skipped without any error text.
    if (snapshot.outputFolder && IsFolder(*snapshot.outputFolder))
        Append(errors, StoreLastOutputFolder(*snapshot.outputFolder));
    return errors;
}

std::vector<shell::Message> KeepDamagedSettingsAside() {
    // Opening the user's settings lets the store find a damaged file: it
    // keeps the file aside under a name that says so, starts afresh and
    // leaves a notice naming both places.
    try {
        (void)registry::Key::Open(registry::Root::CurrentUser, "SOFTWARE");
    } catch (const registry::Error&) {
        // A hive that is locked or on a full disk is not damaged: reads give
        // the defaults and writes say what went wrong.
    }
    std::vector<shell::Message> notices;
    // Each notice keeps the kind and ID of `kSettingsDamaged`, but its text replaces the built-in
    // one.
    for (std::string& text : registry::TakeHiveNotices()) {
        shell::Message notice = texts::Make(shell::MessageKind::Warning, texts::kSettingsDamaged);
        notice.text = std::move(text);
        notices.push_back(std::move(notice));
    }
    return notices;
}

} // namespace morvane::converter
