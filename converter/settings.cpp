#include "converter/settings.h"

#include <ctime>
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
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

// Runs a write; the failure as text.
template <class Write> std::string Written(Write write) {
    try {
        write();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void Append(std::string& errors, const std::string& error) {
    if (error.empty())
        return;
    if (!errors.empty())
        errors += "; ";
    errors += error;
}

std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// "user.db.damaged-20260101-120000" (with a number when that name is taken).
std::string AsideName(const std::string& file) {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = file + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::symlink_status(name, ec).type() != fs::file_type::not_found; ++n)
        name = file + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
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
    return ReadOr(true, [&] { return stores_.user.ReadBool("FirstRun", true); });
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
    if (!fs::exists(path, ec)) {
        list.Clear();
        load.missing = true;
        return load;
    }
    load.result = converter::LoadPresets(list, path, PresetIndex());
    return load;
}

std::string ConverterSettings::MarkFirstRunDone() const {
    return Written([&] { stores_.user.WriteBool("FirstRun", false); });
}

std::string ConverterSettings::StoreLastOutputFolder(const std::string& folder) const {
    return Written([&] { stores_.user.WriteString("LastOutputFolder", folder); });
}

std::string ConverterSettings::Save(const Snapshot& snapshot) const {
    std::string errors;
    if (snapshot.launchBurner)
        Append(errors,
               Written([&] { stores_.user.WriteInteger("LaunchBurner", *snapshot.launchBurner); }));
    if (snapshot.preset)
        Append(errors, Written([&] { stores_.user.WriteInteger("Preset", *snapshot.preset); }));
    if (snapshot.languageIndex)
        Append(errors, Written([&] {
                   stores_.user.WriteInteger("LanguageIndex", *snapshot.languageIndex);
               }));
    if (snapshot.outputFolder && IsFolder(*snapshot.outputFolder))
        Append(errors, StoreLastOutputFolder(*snapshot.outputFolder));
    return errors;
}

std::vector<shell::Message> KeepDamagedSettingsAside() {
    std::vector<shell::Message> notices;
    const std::string file =
        WithoutTrailingSeparator(registry::HiveFolder(registry::Root::CurrentUser)) + "/user.db";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return notices;
    try {
        (void)registry::Key::Open(registry::Root::CurrentUser, "SOFTWARE");
        return notices;
    } catch (const registry::Error& e) {
        // A hive that is locked or on a full disk is not damaged: leave it.
        if (e.Code() != registry::ErrorCode::Storage ||
            std::string(e.what()).find("damaged") == std::string::npos)
            return notices;
    }
    registry::CloseHives();
    const std::string aside = AsideName(file);
    fs::rename(file, aside, ec);
    if (ec)
        return notices;
    // Its write-ahead log and shared memory belong to it.
    for (const char* part : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(file + part, ignored))
            fs::rename(file + part, aside + part, ignored);
    }
    shell::Message notice = texts::Make(shell::MessageKind::Warning, texts::kSettingsDamaged);
    notice.text = texts::Fill(notice.text, {file, aside});
    notices.push_back(std::move(notice));
    return notices;
}

} // namespace morvane::converter
