/*
 * Ties the burner's user, options view and progress window to the burn engine and to the BurnJob
 * that runs a burn. The constructor sends the engine's write and erase events and the window's
 * Stop to the job, and Initialize starts the engine, fills the recorder list and creates the data
 * image. Every way of choosing a folder, whether command line, drop or browse, ends in
 * LoadDvdFolder, which rebuilds the image and refreshes the size bar. The chosen recorder lives in
 * device_, and after a successful burn its drive letter is stored so SelectRememberedRecorder can
 * choose it again. Initialize must come before any folder is loaded, since LoadDvdFolder uses
 * image_ unchecked.
 */
#include "burner/burner_session.h"

#include <filesystem>

#include "burner/command_line.h"
#include "burner/texts.h"
#include "components/burnengine/dvd_video_image.h"

namespace morvane::burner {

namespace {

// Empty text is no folder, and a check that fails gives false instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// "/a/dvd" becomes "/a/dvd/" and "/a/dvd/" stays as it is; LoadDvdFolder never passes it an empty
// folder.
std::string WithTrailingSeparator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The texts of a burn's progress window.
constexpr shell::JobProgressTexts kBurnProgressTexts{texts::kProgressCaption, texts::kStop,
                                                     texts::kClose};

} // namespace

BurnerSession::BurnerSession(BurnerUser& user, OptionsView& options,
                             shell::ProgressView& progressView, BurnerOptions burnerOptions)
    : user_(user), options_(options), burnerOptions_(std::move(burnerOptions)),
      progress_(progressView, user, kBurnProgressTexts, user.Caption()), job_(*this) {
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

BurnerSession::~BurnerSession() {
    // A write still under way is stopped before the engine goes.
    if (image_)
        image_->CancelWrite();
}

bool BurnerSession::Initialize() {
    burnengine::EngineOptions engineOptions;
    engineOptions.scanDrives = burnerOptions_.scanDrives;
    engineOptions.pseudoDrives = ReadPseudoDrives();
    engineOptions.genisoimage = burnerOptions_.genisoimage;
    bool started = false;
    // The engine starts through RunBlocking, as the job's recorder calls do.
    RunBlocking([&] { started = engine_.Initialize(false, engineOptions); });
    if (started) {
        for (const auto& device : burnerOptions_.extraDevices)
            engine_.AddDevice(device);
        if (burnerOptions_.fillRecorderList)
            FillRecorderList();
    } else {
        user_.ShowMessage(shell::MakeMessage(shell::MessageKind::Error, texts::kEngineUnavailable));
    }
    // The image is created whatever the engine's start gave, so the folder calls have an image to
    // use.
    image_ = engine_.CreateDataImage();
    image_->GetFileLayout().Reset();
    // Writes are protected against buffer underruns where the recorder can.
    image_->SetUnderrunProtection(true);
    fromApp_ = false;
    autostart_ = false;
    UpdateSizeBar();
    return started;
}

// Callers read what CALL set as soon as this returns, so a runBlocking hook has to have run it by
// then. Without a hook, it runs on the caller's thread.
void BurnerSession::RunBlocking(const std::function<void()>& call) {
    if (burnerOptions_.runBlocking)
        burnerOptions_.runBlocking(call);
    else
        call();
}

bool BurnerSession::LoadDvdFolder(const std::string& folder, bool showMessage) {
    image_->GetFileLayout().Reset();
    loadedFolder_.clear();
    std::string accepted;
    // A folder that is a DVD-Video folder but cannot be imaged (the image
    // tool missing, a file too large) says why, not that it is no DVD folder.
    std::string reason;
    // Only the first reason is kept, and only from a candidate that looks like a VIDEO_TS folder,
    // so a plain folder that is not a DVD still gets the plain message.
    auto tryFolder = [&](const std::string& candidate) {
        if (image_->AddDVDVideoLayout(candidate)) {
            accepted = candidate;
            return true;
        }
        if (reason.empty() && burnengine::LooksLikeVideoTsFolder(candidate))
            reason = image_->LastError();
        return false;
    };
    // "/a/dvd" is tried first, then "/a/dvd/VIDEO_TS"; an empty folder gets only the first try.
    if (!tryFolder(folder) && !folder.empty())
        tryFolder(WithTrailingSeparator(folder) + "VIDEO_TS");
    if (accepted.empty()) {
        if (showMessage) {
            shell::Message message =
                reason.empty()
                    ? shell::MakeMessage(shell::MessageKind::Information, texts::kNotADvdFolder)
                    : shell::MakeMessage(
                          shell::MessageKind::Information, texts::kFolderCannotBeImaged,
                          shell::Text(texts::kFolderCannotBeImaged) + "\n\n" + reason);
            // The message names the folder as given, not the VIDEO_TS candidate.
            message.file = folder;
            user_.ShowMessage(message);
        }
        UpdateSizeBar();
        return false;
    }
    loadedFolder_ = accepted;
    // The field shows the accepted folder, which may be the VIDEO_TS subfolder.
    user_.SetFolderText(accepted);
    UpdateSizeBar();
    return true;
}

void BurnerSession::UpdateSizeBar() {
    double bytes = image_ ? image_->GetImageSizeBytes() : 0.0;
    user_.ShowSize(ComputeSizeBar(bytes, decimalSeparator_));
}

void BurnerSession::FillRecorderList() {
    options_.ClearRecorders();
    for (int i = 0; i < engine_.GetDeviceCount(); ++i) {
        auto device = engine_.GetDevice(i);
        // Only writers are listed, in the engine's order, and SelectRememberedRecorder counts
        // positions the same way.
        if (device && device->IsWriter())
            options_.AddRecorder(device->GetDeviceString(), device->GetDeviceIndex());
    }
    if (options_.RecorderCount() == 0) {
        user_.ShowMessage(shell::MakeMessage(shell::MessageKind::Information, texts::kNoRecorder));
        return;
    }
    options_.SelectRecorder(0);
    SelectChosenRecorder();
}

void BurnerSession::SelectChosenRecorder() {
    int index = options_.SelectedRecorderIndex();
    // With nothing selected, device_ keeps its recorder.
    if (index < 0)
        return;
    device_ = engine_.GetDevice(index);
}

void BurnerSession::RememberRecorder(const burnengine::IDeviceX& device) {
    // An image-file device, or one with a negative index, is not remembered.
    if (device.IsImageFile() || device.GetDeviceIndex() < 0)
        return;
    // A burn that went well stays a success when the setting cannot be kept.
    try {
        settings_.user.WriteString(kLastRecorderValue, device.GetDriveLetter());
    } catch (const std::exception&) {
    }
}

bool BurnerSession::SelectRememberedRecorder() {
    std::string remembered;
    try {
        remembered = settings_.user.ReadString(kLastRecorderValue, "");
    } catch (const std::exception&) {
        return false;
    }
    // A missing or unreadable setting chooses nothing and leaves the selection as it is.
    if (remembered.empty())
        return false;
    // The list holds the recorders in the engine's order.
    int position = 0;
    for (int i = 0; i < engine_.GetDeviceCount(); ++i) {
        auto device = engine_.GetDevice(i);
        if (!device || !device->IsWriter())
            continue;
        // With engine devices [writer A, reader, writer B] and B remembered, B sits at position 1
        // because the reader is not counted. A position past the list's end is not selected.
        if (device->GetDriveLetter() == remembered && position < options_.RecorderCount()) {
            options_.SelectRecorder(position);
            SelectChosenRecorder();
            return true;
        }
        ++position;
    }
    return false;
}

void BurnerSession::StartIfAutostart() {
    // Burn still runs its checks. autostart_ is set only by an accepted command line, and
    // Initialize clears it.
    if (autostart_)
        job_.Burn();
}

void BurnerSession::ReadCommandLine(const std::vector<std::string>& args) {
    BurnerCommandLine line =
        ParseCommandLine(args, [this](const std::string& f) { return LoadDvdFolder(f, false); });
    if (line.accepted) {
        fromApp_ = line.fromApp;
        autostart_ = line.autostart;
    }
    if (line.showError)
        user_.ShowMessage(
            shell::MakeMessage(shell::MessageKind::Information, texts::kNotADvdFolder));
}

void BurnerSession::DropFiles(const std::vector<std::string>& names) {
    // Every name is taken whole, however long.
    for (const auto& name : names) {
        user_.ProcessPendingMessages();
        if (LoadDvdFolder(CandidateFolder(name), false))
            return;
    }
    // This is reached when no name loads, an empty list included.
    user_.ShowMessage(shell::MakeMessage(shell::MessageKind::Information, texts::kNotADvdFolder));
}

std::string BurnerSession::BrowseStartFolder() const {
    std::string text = user_.FolderText();
    if (IsFolder(text))
        return text;
    // This falls back to the stored folder, with the field's text as the default.
    return settings_.user.ReadString(kLastInputFolderValue, text);
}

void BurnerSession::BrowseChosen(const std::string& folder) {
    // The folder is stored before loading, so even one that fails to load is where the next browse
    // starts.
    settings_.user.WriteString(kLastInputFolderValue, folder);
    LoadDvdFolder(folder, true);
}

void BurnerSession::LoadEjectOption() {
    // Eject after burning is on unless the setting says otherwise.
    options_.SetEjectAfterBurning(settings_.user.ReadBool(kEjectAfterBurningValue, true));
}

void BurnerSession::SaveSettings(int languageIndex) {
    settings_.user.WriteInteger(kLanguageIndexValue, languageIndex);
    std::string text = user_.FolderText();
    // Only text that names an existing folder replaces the stored one.
    if (IsFolder(text))
        settings_.user.WriteString(kLastInputFolderValue, text);
    settings_.user.WriteBool(kEjectAfterBurningValue, options_.EjectAfterBurning());
}

} // namespace morvane::burner
