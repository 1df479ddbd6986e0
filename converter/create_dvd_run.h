// The Create-DVD run: checks the titles and the output folder, takes the
// output folder for itself, refuses inputs the run would destroy and a
// project no DVD can hold, asks about an existing VIDEO_TS folder, a
// dual-layer size and what to do afterwards, pushes the preset, lets the
// project build the DVD-Video folder through the layout wizard that fits the
// number of titles, drives the run's progress, honours a stop request,
// and at the end starts the burner or reports success.
//
// The run talks to its user only through ConverterUser and its progress
// (shell::JobProgress), so a window and the command line run the very same
// steps.
//
// Intermediate files live in a folder the run makes for itself inside the
// output folder's "Temp_DoNotDelete" (see run_folder.h); a run that cannot
// make it stops before anything is written. The folders the run writes are
// locked for the whole run, against runs into them and into folders inside
// or above them (see output_lock.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "converter/burner_launch.h"
#include "converter/converter_session.h"
#include "converter/converter_user.h"
#include "converter/output_folder.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "platform/process/process.h"
#include "shell/job_progress.h"

namespace morvane::converter {

// The texts of a run's progress window.
inline constexpr shell::JobProgressTexts kRunProgressTexts{texts::kProgressCaption, texts::kStop,
                                                           texts::kClose};

enum class RunOutcome {
    Busy,                 // a run is already going on in this process; nothing done
    NoTitles,             // texts::kNoTitles shown
    NoOutputFolder,       // texts::kNoOutputFolder shown
    OutputOnOpticalDrive, // texts::kOutputOnOpticalDrive shown
    OutputNotCreated,     // texts::kOutputFolderNotCreated shown
    OutputFolderBusy,     // another run holds the output folder (kOutputFolderBusy)
    InputsInOutput,       // inputs inside the folders the run clears (kInputInsideOutput)
    VideoTsKept,          // the user did not want the existing VIDEO_TS replaced
    NoPreset,             // no preset selected: stopped without a message
    TooBigForDisc,        // beyond a dual-layer DVD (kTooBigForDisc)
    DualLayerDeclined,    // the user did not want a dual-layer-only DVD
    LaunchCancelled,      // the launch dialog was cancelled
    Stopped,              // the user stopped the build
    Failed,               // texts::kCreateFailed shown, with the cause
    Created,              // success; chime and texts::kDvdCreated
    BurnerStarted,        // success; the burner runs on the folder
};

const char* Describe(RunOutcome outcome);

// The temporary folder's name inside the output folder.
inline constexpr const char* kTempFolderName = "Temp_DoNotDelete";

struct RunOptions {
    // Tells whether a folder lives on an optical drive.
    OpticalDriveTest onOpticalDrive = [](const std::string& folder) {
        return IsOnOpticalDrive(folder);
    };
    // The burner program to start (empty: none installed).
    std::function<std::string()> findBurner;
    // Plays the completion chime.
    std::function<void()> playCompletionSound;
    // The capacities the estimate is held against, in KB.
    double singleLayerKB = kSingleLayerKB;
    double dualLayerKB = kDualLayerKB;
};

class CreateDvdRun {
public:
    CreateDvdRun(ConverterSession& session, ConverterUser& user, shell::JobProgress& progress,
                 RunOptions options = {});

    // One run into `outputFolder` (used as given: callers pass an absolute
    // path without a trailing separator). `launchChoice` is shown to the
    // user and keeps what the user chose.
    RunOutcome Run(const std::string& outputFolder, int32_t& launchChoice);

    bool Running() const { return running_; }
    // Details of the last run.
    int WizardType() const { return wizardType_; }
    HRESULT SaveResult() const { return saveResult_; }
    // Why the build failed, as the component described it (or its status).
    const std::string& FailureCause() const { return failureCause_; }
    // The folder the project was given for intermediate files.
    const std::string& TempFolder() const { return tempFolder_; }
    // The estimate the run was checked against (KB).
    int64_t EstimateKB() const { return estimateKB_; }
    // The burner started at the end, for the caller to keep or wait for.
    std::optional<morvane::process::Child> TakeBurner() { return std::exchange(burner_, {}); }
    const std::string& BurnerProgram() const { return burnerProgram_; }
    const std::string& BurnerError() const { return burnerError_; }

private:
    RunOutcome RunChecked(const std::string& outputFolder, int32_t& launchChoice);
    std::optional<RunOutcome> CheckBeforeCreate(const std::string& outputFolder);
    std::optional<RunOutcome> CheckInputs(const std::string& outputFolder);
    RunOutcome RefuseBusyFolder(const std::string& outputFolder, const std::string& heldAbove);
    std::optional<RunOutcome> CheckDiscSize();
    HRESULT Build(const std::string& outputFolder);
    RunOutcome FinishRun(const std::string& outputFolder, int32_t launchChoice);
    void OnProgress(int16_t& state);
    bool StopAsked();
    RunOutcome End(RunOutcome outcome, bool closeProgress);

    ConverterSession& session_;
    ConverterUser& user_;
    shell::JobProgress& progress_;
    RunOptions options_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool started_ = false; // the progress window was shown
    bool saveCalled_ = false;
    bool cancelSent_ = false; // -1 was written into a progress event
    int wizardType_ = -1;
    HRESULT saveResult_ = S_OK;
    std::string failureCause_;
    std::string tempFolder_;
    int64_t estimateKB_ = 0;
    std::optional<morvane::process::Child> burner_;
    std::string burnerProgram_;
    std::string burnerError_;
};

} // namespace morvane::converter
