// ambrel-cli: the converter from the command line. Adds videos as DVD
// titles, applies a preset and runs the very same Create-DVD run as the
// converter's window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/chapters.h"
#include "converter/cli/cli_user.h"
#include "converter/cli/options.h"
#include "converter/components.h"
#include "converter/converter_session.h"
#include "converter/create_dvd_run.h"
#include "converter/duration_text.h"
#include "converter/load_presets.h"
#include "converter/size_estimate.h"
#include "platform/com/runtime.h"
#include "shell/folders.h"
#include "shell/regedit.h"

namespace morvane::converter::cli {
namespace {

namespace fs = std::filesystem;
using morvane::shell::TRegedit;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoFiles = 3;

// The converter's per-user settings.
constexpr const char* kSettingsKey = "SOFTWARE\\Morvane\\Ambrel";

void PrintError(const std::string& text) {
    std::fprintf(stderr, "ambrel-cli: %s\n", text.c_str());
}

int UsageError(const std::string& text) {
    PrintError(text);
    std::fprintf(stderr, "%s", UsageText().c_str());
    return kExitUsage;
}

int StoppedStatus() {
    return 128 + (StopSignal() ? StopSignal() : SIGINT);
}

// An absolute, normalised folder name without a trailing separator.
std::string NormaliseFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec)
        path = fs::path(folder);
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Loads the presets with the stored choice; a missing or faulty file is
// reported and the presets read so far are used.
void LoadSessionPresets(ConverterSession& session, ConverterUser& user, const TRegedit& settings) {
    const std::string path = morvane::shell::ProfilesFolder() + kPresetFileName;
    const int stored = settings.ReadInteger("Preset", 1);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        Message message = MainMessage(MessageKind::Error, "IDS_1");
        message.file = path;
        user.ShowMessage(message);
        return;
    }
    PresetLoadResult result = LoadPresets(session.Presets(), path, stored);
    if (!result.ok)
        PrintError("the presets file is faulty: " + result.error +
                   (session.Presets().Empty() ? "" : "; using the presets read before it"));
}

// --preset: a position in the list or a name. False when nothing matches.
bool SelectPreset(PresetList& presets, const std::string& wanted) {
    int index = presets.Find(wanted);
    if (index < 0 && !wanted.empty() &&
        wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 9)
        index = std::stoi(wanted);
    if (index < 0 || index >= presets.Count())
        return false;
    presets.Select(index);
    return true;
}

std::string PresetSummary(const TPreset& p) {
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d, %s fps, video %d kbit/s, audio %d kbit/s %d Hz %d ch",
                  p.frameWidth, p.frameHeight, FixedTwoDecimals(p.frameRate, '.').c_str(),
                  p.videoBitrate / 1000, p.audioBitrate / 1000, p.audioSampleRate, p.audioChannels);
    return text;
}

int ListPresets(ConverterSession& session, ConverterUser& user, const TRegedit& settings) {
    LoadSessionPresets(session, user, settings);
    const PresetList& presets = session.Presets();
    if (presets.Empty()) {
        PrintError("no presets are available");
        return kExitFailed;
    }
    for (int i = 0; i < presets.Count(); ++i) {
        std::printf("%c %2d  %s\n      %s\n", i == presets.SelectedIndex() ? '*' : ' ', i,
                    presets.At(i).name.c_str(), PresetSummary(presets.At(i).preset).c_str());
    }
    return 0;
}

// Adds the files; reports the ones the project refused without a message.
int AddVideos(ConverterSession& session, ConverterUser& user,
              const std::vector<std::string>& videos) {
    AddFilesResult result = session.AddFiles(videos, user);
    for (const RefusedFile& refused : result.refused) {
        if (refused.key.empty())
            PrintError(refused.path + ": the DVD project did not accept this file (" +
                       morvane::com::HresultName(refused.status) + ")");
    }
    if (StopSignal())
        return StoppedStatus();
    if (result.added == 0) {
        PrintError("none of the files can be used as a DVD title");
        return kExitNoFiles;
    }
    if (!result.refused.empty())
        std::fprintf(stderr, "ambrel-cli: %d of %zu files added; the others are skipped\n",
                     result.added, videos.size());
    return 0;
}

int Estimate(ConverterSession& session, CliUser& user, const Options& options,
             const TRegedit& settings) {
    LoadSessionPresets(session, user, settings);
    if (options.preset && !SelectPreset(session.Presets(), *options.preset))
        return UsageError("no preset \"" + *options.preset + "\" (see: ambrel-cli presets)");
    if (int status = AddVideos(session, user, options.videos))
        return status;
    session.ApplyPreset();
    const SizeEstimate estimate = session.Estimate(UserDecimalSeparator());
    std::printf("Estimated size: %lld KB\n%s\n", static_cast<long long>(estimate.kb),
                estimate.text.c_str());
    return 0;
}

void SaveSettings(const ConverterSession& session, const TRegedit& settings,
                  const std::string& outputFolder) {
    try {
        settings.WriteInteger("Preset", session.Presets().SelectedIndex());
        std::error_code ec;
        if (fs::is_directory(outputFolder, ec))
            settings.WriteString("LastOutputFolder", outputFolder);
    } catch (const std::exception& e) {
        PrintError(std::string("the settings cannot be saved: ") + e.what());
    }
}

int Create(ConverterSession& session, CliUser& user, const Options& options,
           const TRegedit& settings) {
    LoadSessionPresets(session, user, settings);
    if (options.preset && !SelectPreset(session.Presets(), *options.preset))
        return UsageError("no preset \"" + *options.preset + "\" (see: ambrel-cli presets)");

    std::string outputFolder;
    if (options.output) {
        outputFolder = NormaliseFolder(*options.output);
    } else {
        std::error_code ec;
        outputFolder = settings.ReadString("LastOutputFolder", "");
        if (outputFolder.empty() || !fs::is_directory(outputFolder, ec))
            outputFolder = morvane::shell::DefaultOutputFolder();
        outputFolder = NormaliseFolder(outputFolder);
    }

    if (int status = AddVideos(session, user, options.videos))
        return status;
    if (options.chaptersEvery) {
        HRESULT hr = AddChaptersEvery(session.Project(), *options.chaptersEvery);
        if (FAILED(hr))
            PrintError(std::string("chapters could not be added: ") +
                       morvane::com::HresultName(hr));
    }

    CreateDvdRun run(session, user);
    int32_t launchChoice = options.launchChoice;
    const RunOutcome outcome = run.Run(outputFolder, launchChoice);
    SaveSettings(session, settings, outputFolder);

    const bool succeeded = outcome == RunOutcome::Created || outcome == RunOutcome::BurnerStarted;
    if (!succeeded && StopSignal()) {
        PrintError("stopped; the intermediate files are removed");
        return StoppedStatus();
    }
    switch (outcome) {
    case RunOutcome::Created:
    case RunOutcome::BurnerStarted:
        break;
    case RunOutcome::Stopped:
        PrintError("stopped; the intermediate files are removed");
        return StoppedStatus();
    case RunOutcome::VideoTsKept:
        if (user.RefusedUnasked())
            PrintError(outputFolder +
                       "/VIDEO_TS exists; add --yes to replace it, or choose another folder");
        else
            PrintError("the existing VIDEO_TS folder is kept; no DVD was created");
        return kExitFailed;
    case RunOutcome::NoPreset:
        PrintError("no preset is available; the presets file is missing or empty");
        return kExitFailed;
    default:
        return kExitFailed;
    }

    const TitleList& titles = session.Titles();
    for (int i = 0; i < titles.Count(); ++i)
        std::printf("Title %d: %s (%s)\n", i + 1, titles.At(i).path.c_str(),
                    titles.At(i).durationText.c_str());
    if (std::optional<morvane::process::Child> burner = run.TakeBurner()) {
        std::fprintf(stderr, "ambrel-cli: the burner runs on the folder (process %d)\n",
                     static_cast<int>(burner->Pid()));
        burner->Wait();
    }
    std::printf("DVD-Video folder: %s (%d title%s)\n", outputFolder.c_str(), titles.Count(),
                titles.Count() == 1 ? "" : "s");
    return 0;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<Options> options = ParseOptions(args, &error);
    if (!options)
        return UsageError(error);
    if (options->command == Options::Command::Help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    InstallStopHandlers();

    // The runtime stays entered until the process ends: the component
    // libraries are then never unloaded at exit, where unloading buys
    // nothing and libraries built on GLib types cannot be unloaded safely.
    if (FAILED(CoInitialize())) {
        PrintError("the component runtime cannot start");
        return kExitFailed;
    }
    // The presets list needs no component; the others do.
    if (options->command != Options::Command::Presets &&
        !EnsureComponentsRegistered(LibraryFolder(), &error)) {
        PrintError(error);
        return kExitFailed;
    }

    const TRegedit settings(kSettingsKey);
    CliUser user(options->yes, options->launchChoice, options->verbose);
    // Every component object is released when the session goes.
    ConverterSession session;
    switch (options->command) {
    case Options::Command::Presets:
        return ListPresets(session, user, settings);
    case Options::Command::Estimate:
        return Estimate(session, user, *options, settings);
    case Options::Command::Create:
        return Create(session, user, *options, settings);
    case Options::Command::Help:
        break;
    }
    return 0;
}

} // namespace
} // namespace morvane::converter::cli

int main(int argc, char** argv) {
    try {
        return morvane::converter::cli::Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "ambrel-cli: unexpected error\n");
    }
    return 1;
}
