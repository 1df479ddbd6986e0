/*
 * Connects a main view, an options view and a progress presenter to the burn engine and a BurnJob.
 * The constructor sends the engine's write and erase events and the presenter's Stop to the job,
 * and Initialize starts the engine, lists the recorders and creates the data image. Folders from
 * the command line, dropped names and browsing all end in LoadDvdFolder, which rebuilds the image
 * and refreshes the size bar. The last folder, the eject option and the language index are kept in
 * the user settings. Initialize has to run before any folder is loaded, because LoadDvdFolder uses
 * image_ without checking it.
 */
#include "burner/burner_main.h"

#include <filesystem>

#include "burner/command_line.h"
#include "burner/messages.h"

namespace morvane::burner {

namespace {

// Empty text is no folder, and the error_code overload reports a failed check as false rather than
// throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// "/a/dvd" becomes "/a/dvd/", and "/a/dvd/" stays as it is.
std::string WithTrailingSeparator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

} // namespace

TBurnerMain::TBurnerMain(IMainView& view, IOptionsView& options, IProgressPresenter& progress,
                         TBurnerOptions burnerOptions)
    : view_(view), options_(options), burnerOptions_(std::move(burnerOptions)),
      progress_(progress, view), job_(*this) {
    // An empty separator in the options falls back to the user's own.
    decimalSeparator_ = burnerOptions_.decimalSeparator.empty() ? UserDecimalSeparator()
                                                                : burnerOptions_.decimalSeparator;
    progress_.SetStopHandler([this] { job_.StopJob(); });
    engine_.OnWriteStatus = [this](const burnengine::WriteStatusEvent& e) {
        job_.OnWriteStatus(e.status, e.nImageProgress);
    };
    engine_.OnEraseStatus = [this](const burnengine::EraseStatusEvent& e) {
        job_.OnEraseStatus(e.status, e.nProgress);
    };
}

TBurnerMain::~TBurnerMain() {
    // A write still under way is stopped before the engine goes.
    if (image_)
        image_->CancelWrite();
}

// The image is created even when the engine fails to start, so later calls still have one. The
// return value says only whether the engine started.
bool TBurnerMain::Initialize() {
    burnengine::EngineOptions engineOptions;
    engineOptions.scanDrives = burnerOptions_.scanDrives;
    engineOptions.pseudoDrives = ReadPseudoDrives();
    engineOptions.genisoimage = burnerOptions_.genisoimage;
    bool started = engine_.Initialize(false, engineOptions);
    if (started) {
        // Extra devices are added before the list is filled, so the writers among them can appear
        // in it.
        for (const auto& device : burnerOptions_.extraDevices)
            engine_.AddDevice(device);
        if (burnerOptions_.fillRecorderList)
            FillRecorderList();
    } else {
        view_.ShowMessage(MainText("IDS_1"), TMessageKind::Error);
    }
    image_ = engine_.CreateDataImage();
    image_->GetFileLayout().Reset();
    // Writes are protected against buffer underruns where the recorder can.
    image_->SetUnderrunProtection(true);
    // These are cleared here, and ReadCommandLine sets them again when its line is accepted.
    fromApp_ = false;
    autostart_ = false;
    UpdateSizeBar();
    return started;
}

bool TBurnerMain::LoadDvdFolder(const std::string& folder, bool showMessage) {
    // The layout and the remembered folder are cleared first, so a failed load leaves an empty
    // image and a size bar that shows it.
    image_->GetFileLayout().Reset();
    loadedFolder_.clear();
    std::string accepted;
    if (image_->AddDVDVideoLayout(folder)) {
        accepted = folder;
    } else {
        // This falls back to the VIDEO_TS folder inside the one given: "/a/dvd" is tried again as
        // "/a/dvd/VIDEO_TS".
        std::string inside = WithTrailingSeparator(folder) + "VIDEO_TS";
        if (!folder.empty() && image_->AddDVDVideoLayout(inside))
            accepted = inside;
    }
    if (accepted.empty()) {
        if (showMessage)
            view_.ShowMessage(MainText("IDS_3"), TMessageKind::Information);
        UpdateSizeBar();
        return false;
    }
    loadedFolder_ = accepted;
    // The field shows the folder that was accepted, which may be the VIDEO_TS subfolder rather
    // than the text given.
    view_.SetInputText(accepted);
    UpdateSizeBar();
    return true;
}

void TBurnerMain::UpdateSizeBar() {
    double bytes = image_ ? image_->GetImageSizeBytes() : 0.0;
    view_.ShowSize(ComputeSizeBar(bytes, decimalSeparator_));
}

void TBurnerMain::FillRecorderList() {
    options_.ClearRecorders();
    for (int i = 0; i < engine_.GetDeviceCount(); ++i) {
        auto device = engine_.GetDevice(i);
        // Only writers are offered; readers and empty slots are skipped.
        if (device && device->IsWriter())
            options_.AddRecorder(device->GetDeviceString(), device->GetDeviceIndex());
    }
    if (options_.RecorderCount() == 0) {
        view_.ShowMessage(MainText("IDS_2"), TMessageKind::Information);
        return;
    }
    options_.SelectRecorder(0);
    SelectChosenRecorder();
}

void TBurnerMain::SelectChosenRecorder() {
    int index = options_.SelectedRecorderIndex();
    // With nothing selected, the current device_ is kept.
    if (index < 0)
        return;
    device_ = engine_.GetDevice(index);
}

void TBurnerMain::ReadCommandLine(const std::vector<std::string>& args) {
    TCommandLine line =
        ParseCommandLine(args, [this](const std::string& f) { return LoadDvdFolder(f, false); });
    if (line.accepted) {
        fromApp_ = line.fromApp;
        autostart_ = line.autostart;
    }
    if (line.showError)
        view_.ShowMessage(MainText("IDS_3"), TMessageKind::Information);
}

void TBurnerMain::DropFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        view_.ProcessMessages();
        // Only the first 260 characters of each name are used.
        std::string candidate = name.substr(0, 260);
        if (LoadDvdFolder(CandidateFolder(candidate), false))
            return;
    }
    view_.ShowMessage(MainText("IDS_3"), TMessageKind::Information);
}

std::string TBurnerMain::BrowseStartFolder() const {
    std::string text = view_.InputText();
    if (IsFolder(text))
        return text;
    return settings_.user.ReadString("LastInputFolder", text);
}

void TBurnerMain::BrowseChosen(const std::string& folder) {
    settings_.user.WriteString("LastInputFolder", folder);
    // The folder is stored before it is loaded, so one that fails to load is still where the next
    // browse starts.
    LoadDvdFolder(folder, true);
}

void TBurnerMain::LoadEjectOption() {
    options_.SetEjectChecked(settings_.user.ReadBool("EjectAfterBurning", true));
}

void TBurnerMain::SaveSettings(int languageIndex) {
    settings_.user.WriteInteger("LanguageIndex", languageIndex);
    std::string text = view_.InputText();
    // Only text that names an existing folder replaces the stored one.
    if (IsFolder(text))
        settings_.user.WriteString("LastInputFolder", text);
    settings_.user.WriteBool("EjectAfterBurning", options_.EjectChecked());
}

} // namespace morvane::burner
