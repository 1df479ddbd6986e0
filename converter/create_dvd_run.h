// The Create-DVD run: checks the titles and the output folder, asks about an
// existing VIDEO_TS folder and about what to do afterwards, pushes the
// preset, lets the project build the DVD-Video folder through the layout
// wizard that fits the number of titles, reports progress, honours a stop
// request, and at the end starts the burner or reports success.
//
// The run talks to its user only through RunUser, so a window and the
// command line run the very same steps.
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
#include "platform/process/process.h"

namespace morvane::converter {

class RunUser : public ConverterUser {
public:
    // The launch choice dialog: shows `choice` and may change it; the change
    // is kept even when the user cancels. False for Cancel.
    virtual bool ChooseLaunch(int32_t& choice) = 0;
    // The build starts (the progress display appears at 0).
    virtual void RunStarted(const std::string& outputFolder) = 0;
    // A percentage from 0 to 100.
    virtual void Progress(int percent) = 0;
    // Asked at every progress event and once after the build.
    virtual bool StopRequested() = 0;
    // The run is over; `closeProgress` when the progress display is to close
    // by itself (stop, failure, burner started, or a run ended before it
    // began), false when it stays to show the success.
    virtual void RunEnded(bool closeProgress) = 0;

protected:
    ~RunUser() = default;
};

enum class RunOutcome {
    Busy,                 // a run is already going on; nothing done
    NoTitles,             // "IDS_5" shown
    NoOutputFolder,       // "IDS_2" shown
    OutputOnOpticalDrive, // "IDS_3" shown
    OutputNotCreated,     // "IDS_4" shown
    VideoTsKept,          // the user did not want the existing VIDEO_TS replaced
    NoPreset,             // no preset selected: stopped without a message
    LaunchCancelled,      // the launch dialog was cancelled
    Stopped,              // the user stopped the build
    Failed,               // "IDS_9" shown
    Created,              // success; chime and "IDS_6"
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
};

class CreateDvdRun {
public:
    CreateDvdRun(ConverterSession& session, RunUser& user, RunOptions options = {});

    // One run into `outputFolder` (used as given: callers pass an absolute
    // path without a trailing separator). `launchChoice` is shown to the
    // user and keeps what the user chose.
    RunOutcome Run(const std::string& outputFolder, int32_t& launchChoice);

    bool Running() const { return running_; }
    // Details of the last run.
    int WizardType() const { return wizardType_; }
    HRESULT SaveResult() const { return saveResult_; }
    // The temporary folder the project was given.
    const std::string& TempFolder() const { return tempFolder_; }
    // The burner started at the end, for the caller to keep or wait for.
    std::optional<morvane::process::Child> TakeBurner() { return std::exchange(burner_, {}); }
    const std::string& BurnerError() const { return burnerError_; }

private:
    RunOutcome RunChecked(const std::string& outputFolder, int32_t& launchChoice);
    std::optional<RunOutcome> CheckBeforeCreate(const std::string& outputFolder);
    HRESULT Build(const std::string& outputFolder);
    RunOutcome FinishRun(const std::string& outputFolder, int32_t launchChoice);
    void OnProgress(int16_t& state);
    bool StopAsked();
    RunOutcome End(RunOutcome outcome, bool closeProgress);

    ConverterSession& session_;
    RunUser& user_;
    RunOptions options_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool started_ = false; // the user was told the build started
    bool saveCalled_ = false;
    bool cancelSent_ = false; // -1 was written into a progress event
    int wizardType_ = -1;
    HRESULT saveResult_ = S_OK;
    std::string tempFolder_;
    std::optional<morvane::process::Child> burner_;
    std::string burnerError_;
};

} // namespace morvane::converter
