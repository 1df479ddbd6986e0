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
#include "converter/cli/ffmpeg_messages.h"
#include "converter/cli/options.h"
#include "converter/components.h"
#include "converter/converter_session.h"
#include "converter/create_dvd_run.h"
#include "converter/duration_text.h"
#include "converter/settings.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "platform/com/error_description.h"
#include "platform/com/runtime.h"
#include "platform/unicode/utf8.h"
#include "platform/version/version.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

namespace morvane::converter::cli {
namespace {

namespace fs = std::filesystem;
using morvane::unicode::TerminalText;

// Exit statuses: 1 for a failure, 2 for a usage error (with the usage text), 3 when no file can be
// used, and 4 for success with some files skipped; a stop gives 128 plus the signal.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoFiles = 3;
constexpr int kExitSomeSkipped = 4;

void PrintError(const std::string& text) {
    std::fprintf(stderr, "ambrel-cli: %s\n", text.c_str());
}

int UsageError(const std::string& text) {
    PrintError(text);
    std::fprintf(stderr, "%s", UsageText().c_str());
    return kExitUsage;
}

int StoppedStatus() {
    // This follows the shell's custom: SIGTERM (15) gives 143, and a Stopped outcome with no
    // recorded signal gives 130, as for SIGINT.
    return 128 + (StopSignal() ? StopSignal() : SIGINT);
}

// An absolute, normalised folder name without a trailing separator.
std::string NormaliseFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    // If the folder cannot be made absolute, it is used as given.
    if (ec)
        path = fs::path(folder);
    // "." and ".." parts are resolved without touching the disc; the loop strips trailing slashes
    // but leaves a bare "/".
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Loads the presets with the stored choice; a missing or faulty file is
// reported and the presets read so far are used.
void LoadSessionPresets(ConverterSession& session, ConverterUser& user,
                        const ConverterSettings& settings) {
    // LoadPresets fills session.Presets(), and whatever it read before an error stays in use.
    const PresetsLoad load = settings.LoadPresets(session.Presets());
    if (load.missing) {
        shell::Message message = texts::Make(shell::MessageKind::Error, texts::kPresetsFileMissing);
        message.file = load.path;
        user.ShowMessage(message);
        return;
    }
    if (!load.result.ok) {
        shell::Message message = texts::Make(shell::MessageKind::Error, texts::kPresetsFileFaulty);
        // The parser's error text comes first, before the standard explanation.
        message.text = load.result.error + "\n\n" + message.text;
        user.ShowMessage(message);
    }
}

// --preset: a position in the list or a name. False when nothing matches.
bool SelectPreset(PresetList& presets, const std::string& wanted) {
    // A preset name wins: "3" is a position only when no preset is named "3". The limit of 8
    // digits keeps std::stoi within int range.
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
    char video[96];
    if (p.FitsToDisc())
        std::snprintf(video, sizeof video, "video fitted to %d MB (at most %d kbit/s)",
                      p.fitToDiscMB, p.videoBitrate / 1000);
    else
        std::snprintf(video, sizeof video, "video %d kbit/s", p.videoBitrate / 1000);
    const char* aspect = p.aspect == PresetAspect::FourThree ? ", 4:3"
                         : p.aspect == PresetAspect::Wide    ? ", 16:9"
                                                             : "";
    char text[240];
    // Bit 30 of frameWidth is masked out before the width is printed. Bitrates are in bit/s and
    // printed in kbit/s: 6000000 shows as 6000.
    std::snprintf(text, sizeof text, "%dx%d, %s fps, %s, audio %d kbit/s %d Hz %d ch%s",
                  p.frameWidth & ~(1 << 30), p.frameHeight,
                  FixedTwoDecimals(p.frameRate, '.').c_str(), video, p.audioBitrate / 1000,
                  p.audioSampleRate, p.audioChannels, aspect);
    return text;
}

// How a preset that fills a disc fits the titles.
void PrintFit(const FittedDisc& fit) {
    const char separator = UserDecimalSeparator();
    if (!fit.fits) {
        std::printf("Too long for the disc (%s): the video would get %d kbit/s, less than %d\n",
                    SizeText(fit.capacityBytes / 1024, separator).c_str(), fit.neededBitrate / 1000,
                    kFitFloorVideoBitrate / 1000);
        return;
    }
    std::printf("Fitted to the disc (%s): video %d kbit/s%s\n",
                SizeText(fit.capacityBytes / 1024, separator).c_str(), fit.videoBitrate / 1000,
                fit.atCeiling ? " (the most a DVD plays; the titles leave room on the disc)" : "");
}

// "PAL" or "NTSC": the television standard of the preset's frame rate.
const char* PresetStandard(const TPreset& p) {
    // 29.97 fps gives NTSC, and 25 fps gives PAL.
    return p.frameRate > 25.5 ? "NTSC" : "PAL";
}

// Says before the build which preset makes the disc and where the choice
// came from: without --preset it is the one used last time.
void PrintPresetInUse(const PresetList& presets, bool chosenNow) {
    const TPreset* preset = presets.Selected();
    // With no selection, nothing is printed.
    if (!preset)
        return;
    const int index = presets.SelectedIndex();
    // This goes to standard error, so standard output keeps only the results.
    std::fprintf(stderr, "Preset %d \"%s\": %s, %s (%s)\n", index,
                 TerminalText(presets.At(index).name).c_str(), PresetStandard(*preset),
                 PresetSummary(*preset).c_str(),
                 chosenNow ? "chosen with --preset, and kept for the next runs"
                           : "the one used last time; choose another with --preset");
    std::fflush(stderr);
}

int ListPresets(ConverterSession& session, ConverterUser& user, const ConverterSettings& settings) {
    LoadSessionPresets(session, user, settings);
    const PresetList& presets = session.Presets();
    if (presets.Empty()) {
        PrintError("no presets are available");
        return kExitFailed;
    }
    for (int i = 0; i < presets.Count(); ++i) {
        // The selected preset is marked with '*', and its summary is indented on the next line.
        std::printf("%c %2d  %s\n      %s\n", i == presets.SelectedIndex() ? '*' : ' ', i,
                    presets.At(i).name.c_str(), PresetSummary(presets.At(i).preset).c_str());
    }
    return 0;
}

// What adding the videos came to: an exit status to end with now (0 to go
// on), and whether some of the videos were skipped.
struct AddedVideos {
    int status = 0;
    bool someSkipped = false;
};

// Adds the files; reports the ones the project refused without a message.
AddedVideos AddVideos(ConverterSession& session, ConverterUser& user,
                      const std::vector<std::string>& videos) {
    AddFilesResult result = session.AddFiles(videos, user);
    for (const RefusedFile& refused : result.refused) {
        // Files refused with a reason were already shown to the user by the session.
        if (refused.reason)
            continue;
        std::string why =
            refused.cause.empty() ? morvane::com::HresultName(refused.status) : refused.cause;
        PrintError(TerminalText(refused.path) + ": the DVD project did not accept this file (" +
                   why + ")");
    }
    // A stop during adding ends the command before any later step.
    if (StopSignal())
        return {StoppedStatus(), false};
    if (result.added == 0) {
        PrintError("none of the files can be used as a DVD title");
        return {kExitNoFiles, true};
    }
    if (!result.refused.empty())
        std::fprintf(stderr, "ambrel-cli: %d of %zu files added; the others are skipped\n",
                     result.added, videos.size());
    // A status of 0 lets the caller go on, even when some files were refused.
    return {0, !result.refused.empty()};
}

int Estimate(ConverterSession& session, CliUser& user, const Options& options,
             const ConverterSettings& settings) {
    LoadSessionPresets(session, user, settings);
    if (options.preset && !SelectPreset(session.Presets(), *options.preset))
        return UsageError("no preset \"" + *options.preset + "\" (see: ambrel-cli presets)");
    session.SetJobs(options.jobs);
    const AddedVideos added = AddVideos(session, user, options.videos);
    if (added.status)
        return added.status;
    // The preset is applied only after the files are added, and the estimate and fit are computed
    // from it.
    session.ApplyPreset();
    const SizeEstimate estimate = session.Estimate(UserDecimalSeparator());
    std::printf("Estimated size: %lld KB\n%s\n", static_cast<long long>(estimate.kb),
                estimate.text.c_str());
    if (const std::optional<FittedDisc> fit = session.Fit())
        PrintFit(*fit);
    // Skipped files turn an otherwise successful run into status 4.
    return added.someSkipped ? kExitSomeSkipped : 0;
}

void SaveSettings(const ConverterSession& session, const ConverterSettings& settings,
                  const std::string& outputFolder) {
    ConverterSettings::Snapshot snapshot;
    // Only the selected preset and the output folder are stored; a save error is printed, but the
    // exit status does not change.
    snapshot.preset = session.Presets().SelectedIndex();
    snapshot.outputFolder = outputFolder;
    const std::string error = settings.Save(snapshot);
    if (!error.empty())
        PrintError("the settings cannot be saved: " + error);
}

int Create(ConverterSession& session, CliUser& user, const Options& options,
           const ConverterSettings& settings) {
    LoadSessionPresets(session, user, settings);
    if (options.preset && !SelectPreset(session.Presets(), *options.preset))
        return UsageError("no preset \"" + *options.preset + "\" (see: ambrel-cli presets)");

    // The folder comes from --output or the stored default, and is normalised once, so the same
    // text is used for the run and saved in the settings.
    const std::string outputFolder =
        NormaliseFolder(options.output ? *options.output : settings.InitialOutputFolder());

    session.SetJobs(options.jobs);
    const AddedVideos added = AddVideos(session, user, options.videos);
    if (added.status)
        return added.status;
    // A failure to add chapters is printed, and the DVD is still made.
    if (options.chaptersEvery) {
        HRESULT hr = AddChaptersEvery(session.Project(), *options.chaptersEvery);
        if (FAILED(hr))
            PrintError(std::string("chapters could not be added: ") +
                       morvane::com::HresultName(hr));
    }

    PrintPresetInUse(session.Presets(), options.preset.has_value());
    CreateDvdRun run(session, user, user.Progress());
    int32_t launchChoice = options.launchChoice;
    const RunOutcome outcome = run.Run(outputFolder, launchChoice);
    // The settings are saved whatever the outcome, including a stop or a failure.
    SaveSettings(session, settings, outputFolder);

    const bool succeeded = outcome == RunOutcome::Created || outcome == RunOutcome::BurnerStarted;
    // A stop takes precedence over the outcome: once a signal is recorded, Ask answers no, so a
    // declined dual-layer size or a kept VIDEO_TS still reports "stopped" and exits with 128 plus
    // the signal.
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
    case RunOutcome::DualLayerDeclined:
        // The hint appears only when nobody could answer the question; a user who answered no gets
        // no hint.
        if (user.RefusedUnasked())
            PrintError("add --yes to create a DVD for a dual-layer disc, or remove titles");
        return kExitFailed;
    case RunOutcome::VideoTsKept:
        if (user.RefusedUnasked())
            PrintError(TerminalText(outputFolder) +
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
    // Titles are numbered from 1 on standard output, with their durations.
    for (int i = 0; i < titles.Count(); ++i)
        std::printf("Title %d: %s (%s)\n", i + 1, TerminalText(titles.At(i).path).c_str(),
                    titles.At(i).durationText.c_str());
    if (const std::optional<FittedDisc> fit = session.Fit())
        PrintFit(*fit);
    // The build played its disc through before finishing and left the result.
    if (const std::string check = morvane::com::TakeErrorDescription();
        check.starts_with("Disc check"))
        std::printf("%s\n", check.c_str());
    std::printf("DVD-Video folder: %s (%d title%s)\n", TerminalText(outputFolder).c_str(),
                titles.Count(), titles.Count() == 1 ? "" : "s");
    std::fflush(stdout);
    // The command waits for the burner, so the exit status also reports the burner's failure:
    // status 1 and a message naming the program.
    if (std::optional<morvane::process::Child> burner = run.TakeBurner()) {
        std::fprintf(stderr, "ambrel-cli: the burner runs on the folder (process %d)\n",
                     static_cast<int>(burner->Pid()));
        const morvane::process::ExitStatus status = burner->Wait();
        if (!status.Success()) {
            shell::Message message = texts::Make(shell::MessageKind::Error, texts::kBurnerFailed);
            message.file = run.BurnerProgram();
            message.text += "\n\n" + status.Describe();
            user.ShowMessage(message);
            return kExitFailed;
        }
    } else if (!run.BurnerProgram().empty()) {
        return kExitFailed; // it could not be started; the message said why
    }
    return added.someSkipped ? kExitSomeSkipped : 0;
}

int Main(int argc, char** argv) {
    // argv[0] is left out, so the options start at the first argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<Options> options = ParseOptions(args, &error);
    if (!options)
        return UsageError(error);
    // Help and version return before signal handlers, the runtime or the settings are touched.
    if (options->command == Options::Command::Help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    if (options->command == Options::Command::Version) {
        std::printf("ambrel-cli %s\n", morvane::version::ProgramVersion().c_str());
        return 0;
    }
    // Handlers are installed before any work, so Ctrl+C only records the signal, and the run can
    // remove its files and report it.
    InstallStopHandlers();

    // The user object exists before the settings are read, so notices about a damaged file can be
    // shown.
    CliUser user(options->yes, options->launchChoice, options->verbose);
    // A damaged settings file is kept aside before anything reads it, so
    // the settings and the component registration start afresh.
    for (const shell::Message& notice : KeepDamagedSettingsAside())
        user.ShowMessage(notice);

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

    const ConverterSettings settings;
    // FFmpeg's messages go to the diagnostic log from here on, until the
    // session and its component objects have gone.
    std::optional<FfmpegMessagesToLog> ffmpegMessages;
    // ffmpegMessages is declared before session, so it is destroyed after the session and its
    // component objects.
    if (options->command != Options::Command::Presets)
        ffmpegMessages.emplace(options->verbose);
    // Every component object is released when the session goes.
    ConverterSession session;
    switch (options->command) {
    case Options::Command::Presets:
        return ListPresets(session, user, settings);
    case Options::Command::Estimate:
        return Estimate(session, user, *options, settings);
    case Options::Command::Create:
        return Create(session, user, *options, settings);
    // Help and Version have already returned above, so these cases only complete the switch.
    case Options::Command::Help:
    case Options::Command::Version:
        break;
    }
    return 0;
}

} // namespace
} // namespace morvane::converter::cli

int main(int argc, char** argv) {
    // Any exception from Main is printed and gives exit status 1, the same as kExitFailed.
    try {
        return morvane::converter::cli::Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "ambrel-cli: unexpected error\n");
    }
    return 1;
}
