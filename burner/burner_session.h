// The state and behaviour of the burner's main window without the window:
// the engine, the one data image, the selected recorder, the settings, the
// folder loading rules, the size bar, the recorder list and the burn job.
// The desktop window and the command line connect their controls to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "burner/burn_job.h"
#include "burner/settings.h"
#include "burner/views.h"
#include "components/burnengine/device_base.h"
#include "components/burnengine/engine.h"
#include "shell/job_progress.h"
#include "shell/message.h"

namespace morvane::burner {

struct BurnerOptions {
    bool scanDrives = true;       // look for real recorders
    bool fillRecorderList = true; // list the recorders in the options dialog
    // Devices added after the recorders and pseudo-drives (the scripted test
    // device).
    std::vector<std::shared_ptr<burnengine::DeviceBase>> extraDevices;
    std::string genisoimage;      // empty: found on PATH
    std::string decimalSeparator; // empty: the user's locale's
    // Runs a call that may take a while with a real drive (the drive scan,
    // reading the disc, locking and ejecting) and returns when it is done.
    // A window runs it on another thread and keeps painting meanwhile; the
    // call touches no window. Empty: called directly.
    std::function<void(const std::function<void()>&)> runBlocking;
};

class BurnerSession {
public:
    // PROGRESSVIEW draws the progress of a burn (JobProgress, Progress()).
    BurnerSession(BurnerUser& user, OptionsView& options, shell::ProgressView& progressView,
                  BurnerOptions burnerOptions = {});
    ~BurnerSession();
    BurnerSession(const BurnerSession&) = delete;
    BurnerSession& operator=(const BurnerSession&) = delete;

    // The construction steps once the windows exist: the engine starts and
    // the recorders are listed (an error message when the engine cannot
    // start), the empty image is made, the flags are cleared and the size
    // bar shows the empty image. False when the engine could not start.
    bool Initialize();

    // Empties the image and loads FOLDER, or FOLDER/VIDEO_TS. The accepted
    // path goes into the folder field; on refusal a message when SHOWMESSAGE
    // and the field keeps its text.
    bool LoadDvdFolder(const std::string& folder, bool showMessage);
    void UpdateSizeBar();
    void FillRecorderList();
    void SelectChosenRecorder();

    // The recorder of the last successful burn, kept in the settings as its
    // address (device file or pseudo-drive path) under kLastRecorderValue.
    // The image-file target is not remembered.
    void RememberRecorder(const burnengine::IDeviceX& device);
    // Chooses the remembered recorder in the recorder list when it is there
    // now; false (the choice unchanged) otherwise.
    bool SelectRememberedRecorder();
    // With "autostart" on the command line: the burn starts as if the user
    // had pressed "Burn".
    void StartIfAutostart();

    // The three ways a folder arrives.
    void ReadCommandLine(const std::vector<std::string>& args);
    void DropFiles(const std::vector<std::string>& names);
    // Browse: where the folder dialog starts, and what to do with the choice.
    std::string BrowseStartFolder() const;
    void BrowseChosen(const std::string& folder);

    void LoadEjectOption();
    void SaveSettings(int languageIndex);

    burnengine::TDVDEngineX& Engine() { return engine_; }
    burnengine::IDataImageX& Image() { return *image_; }
    std::shared_ptr<burnengine::IDeviceX> SelectedDevice() const { return device_; }
    void SelectDevice(std::shared_ptr<burnengine::IDeviceX> device) { device_ = std::move(device); }
    // The path last accepted by LoadDvdFolder (empty when the image is empty).
    const std::string& LoadedFolder() const { return loadedFolder_; }

    // Runs CALL through the options' runBlocking (directly without one).
    void RunBlocking(const std::function<void()>& call);

    // The decimal separator of sizes shown to the user.
    const std::string& DecimalSeparator() const { return decimalSeparator_; }

    bool FromApp() const { return fromApp_; }
    bool Autostart() const { return autostart_; }

    BurnerUser& User() { return user_; }
    OptionsView& Options() { return options_; }
    shell::JobProgress& Progress() { return progress_; }
    BurnJob& Job() { return job_; }
    BurnerSettings& Settings() { return settings_; }

private:
    BurnerUser& user_;
    OptionsView& options_;
    BurnerOptions burnerOptions_;
    BurnerSettings settings_;
    burnengine::TDVDEngineX engine_;
    std::unique_ptr<burnengine::IDataImageX> image_;
    std::shared_ptr<burnengine::IDeviceX> device_;
    std::string loadedFolder_;
    std::string decimalSeparator_;
    bool fromApp_ = false;
    bool autostart_ = false;
    shell::JobProgress progress_;
    BurnJob job_;
};

} // namespace morvane::burner
