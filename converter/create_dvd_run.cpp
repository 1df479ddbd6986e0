#include "converter/create_dvd_run.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "converter/progress_sink.h"
#include "platform/com/bstr.h"
#include "shell/folders.h"
#include "shell/sound.h"

namespace morvane::converter {

namespace fs = std::filesystem;
using morvane::com::Bstr;
using morvane::com::ComPtr;

namespace {

// Runs `action` when the scope ends.
template <class F> class AtExit {
public:
    explicit AtExit(F action) : action_(std::move(action)) {}
    ~AtExit() { action_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F action_;
};

// Deletes what a stopped or failed build left in VIDEO_TS, so no partly
// written disc structure remains that looks like a finished one. The build
// had emptied the folder before it began, so all of it is the build's own.
void RemovePartialDiscStructure(const std::string& outputFolder) {
    std::error_code ec;
    const fs::path videoTs = fs::path(outputFolder) / "VIDEO_TS";
    if (!fs::is_directory(videoTs, ec))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(videoTs, ec))
        fs::remove_all(entry.path(), ec);
}

} // namespace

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
    case RunOutcome::VideoTsKept:
        return "the existing VIDEO_TS folder was kept";
    case RunOutcome::NoPreset:
        return "no preset is selected";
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

CreateDvdRun::CreateDvdRun(ConverterSession& session, RunUser& user, RunOptions options)
    : session_(session), user_(user), options_(std::move(options)) {
    if (!options_.findBurner)
        options_.findBurner = [] { return FindBurnerProgram(morvane::shell::ExecutableFolder()); };
    if (!options_.playCompletionSound)
        options_.playCompletionSound = [] { morvane::shell::PlayCompletionSound(); };
}

RunOutcome CreateDvdRun::Run(const std::string& outputFolder, int32_t& launchChoice) {
    // A second Create DVD while a build is still going on is ignored.
    if (running_)
        return RunOutcome::Busy;
    running_ = true;
    AtExit notRunning([this] { running_ = false; });
    stopRequested_ = false;
    started_ = false;
    saveCalled_ = false;
    cancelSent_ = false;
    wizardType_ = -1;
    saveResult_ = S_OK;
    tempFolder_.clear();
    burner_.reset();
    burnerError_.clear();
    try {
        return RunChecked(outputFolder, launchChoice);
    } catch (...) {
        // The user interface must not stay in its running state.
        if (started_)
            user_.RunEnded(true);
        throw;
    }
}

std::optional<RunOutcome> CreateDvdRun::CheckBeforeCreate(const std::string& outputFolder) {
    if (session_.Titles().Empty()) {
        user_.ShowMessage(MainMessage(MessageKind::Information, "IDS_5"));
        return RunOutcome::NoTitles;
    }
    std::optional<std::string> problem = CheckOutputFolder(outputFolder, options_.onOpticalDrive);
    if (!problem)
        return std::nullopt;
    user_.ShowMessage(MainMessage(MessageKind::Information, *problem));
    if (*problem == "IDS_2")
        return RunOutcome::NoOutputFolder;
    if (*problem == "IDS_3")
        return RunOutcome::OutputOnOpticalDrive;
    return RunOutcome::OutputNotCreated;
}

RunOutcome CreateDvdRun::RunChecked(const std::string& outputFolder, int32_t& launchChoice) {
    if (std::optional<RunOutcome> refused = CheckBeforeCreate(outputFolder))
        return *refused;

    std::error_code ec;
    if (fs::exists(fs::path(outputFolder) / "VIDEO_TS", ec)) {
        if (!user_.Ask(MainMessage(MessageKind::Confirmation, "IDS_10")))
            return RunOutcome::VideoTsKept;
        user_.ProcessPendingMessages();
    }

    if (!session_.ApplyPreset()) {
        stopRequested_ = true;
        return End(RunOutcome::NoPreset, true);
    }
    if (!user_.ChooseLaunch(launchChoice)) {
        stopRequested_ = true;
        return End(RunOutcome::LaunchCancelled, true);
    }

    started_ = true;
    user_.RunStarted(outputFolder);
    user_.ProcessPendingMessages();

    saveResult_ = Build(outputFolder);

    if (StopAsked()) {
        // A build that was cut short leaves a partial structure; one that
        // ended before the stop request came leaves a finished disc.
        if (saveCalled_ && (cancelSent_ || saveResult_ != S_OK))
            RemovePartialDiscStructure(outputFolder);
        return End(RunOutcome::Stopped, true);
    }
    if (saveResult_ != S_OK) {
        if (saveCalled_)
            RemovePartialDiscStructure(outputFolder);
        user_.ShowMessage(MainMessage(MessageKind::Information, "IDS_9"));
        stopRequested_ = true;
        return End(RunOutcome::Failed, true);
    }
    return FinishRun(outputFolder, launchChoice);
}

HRESULT CreateDvdRun::Build(const std::string& outputFolder) {
    IDVDCreater* project = session_.Project();

    // Intermediate files go into a folder of their own; when it cannot be
    // made, into the output folder itself.
    tempFolder_ = (fs::path(outputFolder) / kTempFolderName).string();
    const bool ownTempFolder = CreateFolderWithParents(tempFolder_);
    if (!ownTempFolder)
        tempFolder_ = outputFolder;
    // Only the temporary folder is ever removed, and only when empty.
    AtExit removeTemp([&] {
        std::error_code ec;
        if (ownTempFolder)
            fs::remove(tempFolder_, ec);
    });
    Bstr temp(tempFolder_);
    project->SetTempDirectory(temp.get());

    int32_t count = 0;
    HRESULT hr = project->get_MovieCount(&count);
    if (FAILED(hr))
        return hr;
    wizardType_ = count == 1 ? 0 : 1;
    ComPtr<IUnknown> wizardObject;
    hr = project->GetWizard(wizardType_, wizardObject.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IWizardDVDBase> wizard;
    hr = wizardObject.As(wizard);
    if (FAILED(hr))
        return hr;

    ProgressConnection progress;
    hr = progress.Connect(project, [this](int16_t& state) { OnProgress(state); });
    if (FAILED(hr))
        return hr;

    // The wizard's pictures are deleted by Close, whatever happened.
    AtExit closeWizard([&] { wizard->Close(); });
    hr = wizard->Apply();
    if (FAILED(hr))
        return hr;
    Bstr folder(outputFolder);
    saveCalled_ = true;
    return project->Save(folder.get());
}

void CreateDvdRun::OnProgress(int16_t& state) {
    user_.Progress(std::clamp<int>(state, 0, 100));
    user_.ProcessPendingMessages();
    if (StopAsked()) {
        state = -1;
        cancelSent_ = true;
    }
}

bool CreateDvdRun::StopAsked() {
    if (!stopRequested_ && user_.StopRequested())
        stopRequested_ = true;
    return stopRequested_;
}

RunOutcome CreateDvdRun::FinishRun(const std::string& outputFolder, int32_t launchChoice) {
    user_.Progress(100);
    if (launchChoice < kLaunchNothing) {
        const std::string program = options_.findBurner();
        std::error_code ec;
        if (!program.empty() && fs::exists(program, ec)) {
            burner_ =
                StartBurner(program, BurnerArguments(outputFolder, launchChoice), &burnerError_);
            if (burner_) {
                stopRequested_ = true;
                return End(RunOutcome::BurnerStarted, true);
            }
            // The DVD is there all the same: say so, and why the burner is not.
            Message message = MainMessage(MessageKind::Warning, "IDS_11");
            message.file = program;
            if (!burnerError_.empty())
                message.text += "\n\n" + burnerError_;
            user_.ShowMessage(message);
        }
    }
    options_.playCompletionSound();
    user_.ShowMessage(MainMessage(MessageKind::Information, "IDS_6"));
    user_.Progress(0);
    End(RunOutcome::Created, false);
    user_.ProcessPendingMessages();
    return RunOutcome::Created;
}

RunOutcome CreateDvdRun::End(RunOutcome outcome, bool closeProgress) {
    user_.RunEnded(closeProgress);
    return outcome;
}

} // namespace morvane::converter
