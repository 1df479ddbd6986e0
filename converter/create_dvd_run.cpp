/*
 * Carries out one Create-DVD run for a ConverterSession and reports it as a RunOutcome. Run guards
 * against re-entry, resets the per-run fields and calls RunChecked. RunChecked checks the titles,
 * the output folder and its lock, the inputs, any existing VIDEO_TS, the preset, the disc size and
 * the launch choice, in that order, then calls Build. Build makes a private work folder, picks a
 * wizard by title count and saves the project while OnProgress drives the bar and passes stop
 * requests back. FinishRun either starts the burner or reports success.
 */
#include "converter/create_dvd_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "converter/disc_structure.h"
#include "converter/duration_text.h"
#include "converter/inputs_in_output.h"
#include "converter/output_lock.h"
#include "converter/progress_sink.h"
#include "converter/run_folder.h"
#include "converter/texts.h"
#include "platform/com/bstr.h"
#include "platform/com/error_description.h"
#include "shell/folders.h"
#include "shell/sound.h"

namespace morvane::converter {

namespace fs = std::filesystem;
using morvane::com::Bstr;
using morvane::com::ComPtr;
using shell::MessageKind;

namespace {

// Runs `action` when the scope ends.
template <class F> class AtExit {
public:
    explicit AtExit(F action) : action_(std::move(action)) {}
    // The action runs in the destructor, so it runs both on return and while an exception unwinds
    // the scope.
    ~AtExit() { action_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F action_;
};

// Formats a status as eight hex digits, for example 0x80004005, and puts the name in front when
// HresultName returns a non-empty one: "NAME (0x80004005)".
std::string StatusText(HRESULT hr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(hr));
    const char* name = morvane::com::HresultName(hr);
    return name && *name ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

} // namespace

// A short English text for each outcome; any value outside the enum falls through to "?".
const char* Describe(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Busy:
        return "a run is already going on";
    case RunOutcome::NoTitles:
        return "no titles";
    case RunOutcome::NoOutputFolder:
        return "no output folder";
    case RunOutcome::OutputOnOpticalDrive:
        return "the output folder is on a CD/DVD drive";
    case RunOutcome::OutputNotCreated:
        return "the output folder cannot be created";
    case RunOutcome::OutputFolderBusy:
        return "another run is creating a DVD in the output folder";
    case RunOutcome::InputsInOutput:
        return "inputs lie inside the folders the run clears";
    case RunOutcome::VideoTsKept:
        return "the existing VIDEO_TS folder was kept";
    case RunOutcome::NoPreset:
        return "no preset is selected";
    case RunOutcome::TooBigForDisc:
        return "the titles do not fit on a dual-layer DVD";
    case RunOutcome::DualLayerDeclined:
        return "a DVD for a dual-layer disc only was not wanted";
    case RunOutcome::LaunchCancelled:
        return "cancelled";
    case RunOutcome::Stopped:
        return "stopped";
    case RunOutcome::Failed:
        return "failed";
    case RunOutcome::Created:
        return "created";
    case RunOutcome::BurnerStarted:
        return "created; the burner was started";
    }
    return "?";
}

// Fills only the hooks the caller left empty, so a caller can supply its own burner lookup or
// chime.
CreateDvdRun::CreateDvdRun(ConverterSession& session, ConverterUser& user,
                           shell::JobProgress& progress, RunOptions options)
    : session_(session), user_(user), progress_(progress), options_(std::move(options)) {
    if (!options_.findBurner)
        options_.findBurner = [] { return FindBurnerProgram(morvane::shell::ExecutableFolder()); };
    if (!options_.playCompletionSound)
        options_.playCompletionSound = [] { morvane::shell::PlayCompletionSound(); };
}

// The outcome is returned only after every message for it has been shown. An exception from the
// run is passed on to the caller.
RunOutcome CreateDvdRun::Run(const std::string& outputFolder, int32_t& launchChoice) {
    // A second Create DVD while a build is still going on is ignored.
    if (running_)
        return RunOutcome::Busy;
    running_ = true;
    // This is reset on every exit, including one by exception, so a failed run does not block the
    // next one.
    AtExit notRunning([this] { running_ = false; });
    // Every per-run detail is cleared here, so the accessors only ever describe the last run.
    stopRequested_ = false;
    started_ = false;
    saveCalled_ = false;
    cancelSent_ = false;
    wizardType_ = -1;
    saveResult_ = S_OK;
    failureCause_.clear();
    tempFolder_.clear();
    estimateKB_ = 0;
    burner_.reset();
    burnerProgram_.clear();
    burnerError_.clear();
    try {
        return RunChecked(outputFolder, launchChoice);
    } catch (...) {
        // The user interface must not stay in its running state.
        if (started_)
            progress_.EndRun(true);
        throw;
    }
}

std::optional<RunOutcome> CreateDvdRun::CheckBeforeCreate(const std::string& outputFolder) {
    if (session_.Titles().Empty()) {
        user_.ShowMessage(texts::Make(MessageKind::Information, texts::kNoTitles));
        return RunOutcome::NoTitles;
    }
    // CheckOutputFolder returns the text of the problem, or nothing if the folder can be used.
    std::optional<shell::TextId> problem = CheckOutputFolder(outputFolder, options_.onOpticalDrive);
    if (!problem)
        return std::nullopt;
    user_.ShowMessage(texts::Make(MessageKind::Information, *problem));
    if (*problem == texts::kNoOutputFolder)
        return RunOutcome::NoOutputFolder;
    if (*problem == texts::kOutputOnOpticalDrive)
        return RunOutcome::OutputOnOpticalDrive;
    // Any problem other than the two recognised above is treated as a folder that cannot be
    // created.
    return RunOutcome::OutputNotCreated;
}

std::optional<RunOutcome> CreateDvdRun::CheckInputs(const std::string& outputFolder) {
    std::vector<std::string> inputs;
    for (const TitleList::Row& row : session_.Titles().Rows())
        inputs.push_back(row.path);
    // Only the inputs that lie inside the output folder are returned; each one gets its own
    // message with its path placed before the text.
    const std::vector<std::string> harmed = InputsInsideOutput(inputs, outputFolder);
    if (harmed.empty())
        return std::nullopt;
    for (const std::string& path : harmed) {
        shell::Message message = texts::Make(MessageKind::Error, texts::kInputInsideOutput);
        message.text = path + "\n\n" + message.text;
        message.file = path;
        user_.ShowMessage(message);
    }
    return RunOutcome::InputsInOutput;
}

// Returns nothing when the run may go on. Otherwise the user has already been told why, or has
// declined a dual-layer disc.
std::optional<RunOutcome> CreateDvdRun::CheckDiscSize() {
    // This is taken after ApplyPreset has pushed the preset's formats into the project, and it is
    // also kept for EstimateKB.
    estimateKB_ = session_.Estimate().kb;
    // A preset that fills a disc was chosen for its disc: the titles fit on
    // it, or they are too long for it at the least bitrate.
    if (const std::optional<FittedDisc> fit = session_.Fit()) {
        if (fit->fits)
            return std::nullopt;
        shell::Message message = texts::Make(MessageKind::Error, texts::kTooLongToFit);
        // The bitrates are divided by 1000 for the text, so 2450000 appears as "2450". A needed
        // bitrate of zero or less appears as 0.
        message.text = texts::Fill(
            message.text, {FormatDuration(static_cast<int64_t>(fit->totalSeconds)),
                           SizeText(fit->capacityBytes / 1024, UserDecimalSeparator()),
                           std::to_string(fit->neededBitrate > 0 ? fit->neededBitrate / 1000 : 0),
                           std::to_string(kFitFloorVideoBitrate / 1000)});
        user_.ShowMessage(message);
        return RunOutcome::TooBigForDisc;
    }
    // Without a disc-filling preset, the estimate picks one of three cases: it fits a single
    // layer, it needs a dual layer (ask the user), or it is too big for either.
    const DiscFit fit = FitOnDisc(estimateKB_, options_.singleLayerKB, options_.dualLayerKB);
    if (fit == DiscFit::SingleLayer)
        return std::nullopt;
    const char separator = UserDecimalSeparator();
    const std::string need = SizeText(estimateKB_, separator);
    if (fit == DiscFit::TooBig) {
        shell::Message message = texts::Make(MessageKind::Error, texts::kTooBigForDisc);
        message.text = texts::Fill(
            message.text, {need, SizeText(static_cast<int64_t>(options_.dualLayerKB), separator)});
        user_.ShowMessage(message);
        return RunOutcome::TooBigForDisc;
    }
    shell::Message question = texts::Make(MessageKind::Confirmation, texts::kNeedsDualLayer);
    question.text = texts::Fill(
        question.text, {need, SizeText(static_cast<int64_t>(options_.singleLayerKB), separator)});
    if (!user_.Ask(question))
        return RunOutcome::DualLayerDeclined;
    user_.ProcessPendingMessages();
    return std::nullopt;
}

// The order of these steps matters. Each refusal comes before the progress window opens and before
// anything is written. The lock is taken before VIDEO_TS is inspected or the build starts.
RunOutcome CreateDvdRun::RunChecked(const std::string& outputFolder, int32_t& launchChoice) {
    // A folder another run holds, one inside it or one above it is refused
    // before anything is created for the run.
    std::string heldAbove;
    // This early lock test runs only when there are titles and a folder. If either is missing,
    // CheckBeforeCreate reports that instead of a busy folder.
    if (!session_.Titles().Empty() && !outputFolder.empty() &&
        OutputFolderLock::WouldBeBusy(outputFolder, &heldAbove))
        return RefuseBusyFolder(outputFolder, heldAbove);
    if (std::optional<RunOutcome> refused = CheckBeforeCreate(outputFolder))
        return *refused;

    // The folders the run writes are ours until it ends.
    OutputFolderLock lock(outputFolder, {(fs::path(outputFolder) / "VIDEO_TS").string()});
    // The folder is tested again after the lock is taken, because another run may have taken it
    // since WouldBeBusy was called.
    if (lock.Busy())
        return RefuseBusyFolder(outputFolder, lock.HeldAbove());
    if (std::optional<RunOutcome> refused = CheckInputs(outputFolder))
        return *refused;

    std::error_code ec;
    if (fs::exists(fs::path(outputFolder) / "VIDEO_TS", ec)) {
        if (!user_.Ask(texts::Make(MessageKind::Confirmation, texts::kReplaceVideoTs)))
            return RunOutcome::VideoTsKept;
        user_.ProcessPendingMessages();
    }

    // The preset must be in the project before CheckDiscSize, because both Estimate and Fit depend
    // on it.
    if (!session_.ApplyPreset()) {
        stopRequested_ = true;
        return End(RunOutcome::NoPreset, true);
    }
    if (std::optional<RunOutcome> refused = CheckDiscSize())
        return *refused;
    if (!user_.ChooseLaunch(launchChoice)) {
        stopRequested_ = true;
        return End(RunOutcome::LaunchCancelled, true);
    }

    // From here on, an exception makes Run call EndRun so the progress display leaves its running
    // state.
    started_ = true;
    progress_.BeginRun(outputFolder);
    user_.ProcessPendingMessages();

    // What this run writes into VIDEO_TS, so a cut-short build can take back
    // exactly that.
    const DiscStructureWrites writes(outputFolder);
    saveResult_ = Build(outputFolder);

    // The stop flag is sticky, so a stop seen during OnProgress is seen here as well.
    if (StopAsked()) {
        // A build that was cut short leaves a partial structure; one that
        // ended before the stop request came leaves a finished disc.
        if (saveCalled_ && (cancelSent_ || saveResult_ != S_OK))
            writes.RemoveNewFiles();
        return End(RunOutcome::Stopped, true);
    }
    if (saveResult_ != S_OK) {
        if (saveCalled_)
            writes.RemoveNewFiles();
        // The status text is used only when the component gave no description of its own.
        if (failureCause_.empty())
            failureCause_ = "the DVD project answered " + StatusText(saveResult_);
        shell::Message message = texts::Make(MessageKind::Information, texts::kCreateFailed);
        message.text += "\n\n" + failureCause_;
        user_.ShowMessage(message);
        stopRequested_ = true;
        return End(RunOutcome::Failed, true);
    }
    return FinishRun(outputFolder, launchChoice);
}

// An empty `heldAbove` means the holder is this folder itself or a folder inside it.
RunOutcome CreateDvdRun::RefuseBusyFolder(const std::string& outputFolder,
                                          const std::string& heldAbove) {
    shell::Message message = texts::Make(MessageKind::Error, texts::kOutputFolderBusy);
    message.file = outputFolder;
    message.text +=
        heldAbove.empty()
            ? "\n\nA run is creating a DVD in this folder or in a folder inside it."
            : "\n\nA run is creating a DVD in " + heldAbove + ", which contains this folder.";
    user_.ShowMessage(message);
    return RunOutcome::OutputFolderBusy;
}

HRESULT CreateDvdRun::Build(const std::string& outputFolder) {
    IDVDCreater* project = session_.Project();

    // Intermediate files go into a folder of this run's own inside
    // Temp_DoNotDelete, made by the run before anything is written; a run
    // that cannot make it stops. Run folders that killed runs left behind go
    // first: holding the lock, no other run of ours can be using them.
    const std::string tempRoot = (fs::path(outputFolder) / kTempFolderName).string();
    // MakeWorkFolder reports failure as an empty path together with an error text.
    const WorkFolder work = MakeWorkFolder(tempRoot);
    if (work.path.empty()) {
        failureCause_ = "The folder for the intermediate files cannot be made. " + work.error;
        return E_FAIL;
    }
    tempFolder_ = work.path;
    // Only our own folders are ever removed: the run folder with what is
    // left of its intermediate files, Temp_DoNotDelete only when empty.
    AtExit removeTemp([&] {
        RemoveRunFolder(work.path);
        RemoveEmptyTempRoot(tempRoot);
    });
    Bstr temp(tempFolder_);
    project->SetTempDirectory(temp.get());

    int32_t count = 0;
    HRESULT hr = project->get_MovieCount(&count);
    if (FAILED(hr))
        return hr;
    // Type 0 is used for exactly one title and type 1 for any other count.
    wizardType_ = count == 1 ? 0 : 1;
    ComPtr<IUnknown> wizardObject;
    hr = project->GetWizard(wizardType_, wizardObject.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IWizardDVDBase> wizard;
    hr = wizardObject.As(wizard);
    if (FAILED(hr))
        return hr;

    // The progress events call OnProgress for as long as `progress` lives, which covers both Apply
    // and Save.
    ProgressConnection progress;
    hr = progress.Connect(project, [this](int16_t& state) { OnProgress(state); });
    if (FAILED(hr))
        return hr;

    // The wizard's pictures are deleted by Close, whatever happened.
    AtExit closeWizard([&] { wizard->Close(); });
    hr = wizard->Apply();
    if (FAILED(hr)) {
        failureCause_ = morvane::com::TakeErrorDescription();
        return hr;
    }
    Bstr folder(outputFolder);
    saveCalled_ = true;
    // The stale description is cleared first, so the one taken after Save belongs to Save.
    morvane::com::TakeErrorDescription(); // nothing stale
    hr = project->Save(folder.get());
    // Anything other than S_OK counts as a failure here, including success codes such as S_FALSE.
    if (hr != S_OK)
        failureCause_ = morvane::com::TakeErrorDescription();
    return hr;
}

// Called from the project's progress events. Writing -1 into `state` asks the project to cancel,
// and `cancelSent_` tells RunChecked that the structure was cut short.
void CreateDvdRun::OnProgress(int16_t& state) {
    // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
    progress_.SetProgress(std::clamp<int>(state, 0, 100));
    user_.ProcessPendingMessages();
    if (StopAsked()) {
        state = -1;
        cancelSent_ = true;
    }
}

// Once any source has asked for a stop, this keeps returning true for the rest of the run.
bool CreateDvdRun::StopAsked() {
    if (!stopRequested_ && (progress_.StopRequested() || user_.StopRequested()))
        stopRequested_ = true;
    return stopRequested_;
}

RunOutcome CreateDvdRun::FinishRun(const std::string& outputFolder, int32_t launchChoice) {
    progress_.SetProgress(100);
    // Choices below kLaunchNothing ask for the burner. If no burner program is found, or its file
    // does not exist, the run just ends as Created.
    if (launchChoice < kLaunchNothing) {
        const std::string program = options_.findBurner();
        std::error_code ec;
        if (!program.empty() && fs::exists(program, ec)) {
            burnerProgram_ = program;
            auto started = StartBurner(program, BurnerArguments(outputFolder, launchChoice));
            // When the burner starts, the progress window closes and no chime or success message
            // follows.
            if (started) {
                burner_ = *std::move(started);
                stopRequested_ = true;
                return End(RunOutcome::BurnerStarted, true);
            }
            burnerError_ = started.Message();
            // The DVD is there all the same: say so, and why the burner is not.
            shell::Message message = texts::Make(MessageKind::Warning, texts::kBurnerNotStarted);
            message.file = program;
            if (!burnerError_.empty())
                message.text += "\n\n" + burnerError_;
            user_.ShowMessage(message);
        }
    }
    options_.playCompletionSound();
    user_.ShowMessage(texts::Make(MessageKind::Information, texts::kDvdCreated));
    progress_.ResetBar();
    // The progress window is left open here (false), and pending messages are processed after it.
    End(RunOutcome::Created, false);
    user_.ProcessPendingMessages();
    return RunOutcome::Created;
}

// Every path that ends the run goes through here, so EndRun is called once per finished run.
RunOutcome CreateDvdRun::End(RunOutcome outcome, bool closeProgress) {
    progress_.EndRun(closeProgress);
    return outcome;
}

} // namespace morvane::converter
