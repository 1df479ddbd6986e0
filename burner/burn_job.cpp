#include "burner/burn_job.h"

#include <cmath>
#include <filesystem>

#include "burner/burner_main.h"
#include "burner/disc_info.h"
#include "burner/messages.h"
#include "burner/optical_drive.h"
#include "platform/burnengine/events.h"

namespace morvane::burner {

namespace {

using burnengine::DiscInfo;

std::string Join(const std::string& a, const std::string& b) {
    return a + "\n\n" + b;
}

// The recorder feature that says it can rewrite the media, by media code.
int RewriteFeatureFor(int mediaCode) {
    switch (mediaCode) {
    case 2:
        return 22; // DVD-RAM
    case 4:
        return 19; // DVD-RW
    case 5:
        return 23; // DVD+RW
    case 9:
        return 17; // CD-RW
    case 15:
        return 27; // BD-RE
    default:
        return -1;
    }
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

TBurnJob::TBurnJob(TBurnerMain& main) : main_(main) {}

void TBurnJob::Burn() {
    // One job at a time: the engine would refuse a second one anyway, but
    // its checks would run on a recorder that is still busy.
    if (running_)
        return;
    if (!CheckBeforeBurn())
        return;
    running_ = true;
    succeeded_ = false;
    PrepareProgress();
    StartJob();
}

bool TBurnJob::CheckBeforeBurn() {
    IMainView& view = main_.View();
    std::string folder = view.InputText();
    auto device = main_.SelectedDevice();
    std::string error;
    if (folder.empty()) {
        error = "IDS_8";
    } else if (std::string optical = OpticalDeviceOf(folder); !optical.empty()) {
        if (device && optical == CanonicalDevice(device->GetDriveLetter()))
            error = "IDS_9";
    } else if (!FolderExists(folder)) {
        error = "IDS_10";
    }
    if (!error.empty()) {
        view.ShowMessage(MainText(error), TMessageKind::Information);
        return false;
    }
    // A job needs a recorder.
    if (!device) {
        view.ShowMessage(MainText("IDS_2"), TMessageKind::Information);
        return false;
    }
    // The field may have been typed into since the image was loaded: what is
    // burnt is the folder the field names.
    if (folder != main_.LoadedFolder() && !main_.LoadDvdFolder(folder, true))
        return false;
    return CheckDisc();
}

std::string TBurnJob::SpaceMessage(double capacityBytes, double neededBytes) const {
    const std::string& separator = main_.DecimalSeparator();
    return Join(Join(MainText("IDS_13"),
                     FormatFixed2(capacityBytes / kMiB, separator) + " Mb " + MainText("IDS_5")),
                FormatFixed2(neededBytes / kMiB, separator) + " Mb " + MainText("IDS_6"));
}

bool TBurnJob::CheckDisc() {
    IMainView& view = main_.View();
    auto device = main_.SelectedDevice();
    auto& image = main_.Image();
    device->Refresh(true);
    DiscInfo info = device->GetDiscInfo();
    if (info.GetMediaType() == 0) {
        view.ShowMessage(MainText("IDS_4"), TMessageKind::Information);
        return false;
    }
    if (!info.IsDVDMediaType()) {
        view.ShowMessage(Join(MainText("IDS_19"), MainText("IDS_20")), TMessageKind::Information);
        return false;
    }
    double needed = image.GetImageSizeBytes();
    double capacity = static_cast<double>(device->GetCapacityBlocks(true)) * image.GetBlockSize();
    if (info.GetDiscStatus() == DiscInfo::kBlank) {
        if (capacity >= needed)
            return true;
        view.ShowMessage(SpaceMessage(capacity, needed), TMessageKind::Information);
        return false;
    }
    if (!info.IsErasable()) {
        view.ShowMessage(MainText("IDS_18"), TMessageKind::Information);
        return false;
    }
    int feature = RewriteFeatureFor(info.GetMediaType());
    if (feature < 0 || !device->IsFeatureSupported(feature)) {
        view.ShowMessage(Join(MainText("IDS_15"), MainText("IDS_17")), TMessageKind::Information);
        return false;
    }
    capacity = TDiscInfo(info.GetMediaType()).Capacity();
    if (capacity < needed) {
        view.ShowMessage(SpaceMessage(capacity, needed), TMessageKind::Information);
        return false;
    }
    if (main_.Autostart())
        return true;
    return view.AskYesNo(Join(MainText("IDS_15") + " " + MainText("IDS_14"), MainText("IDS_16")));
}

void TBurnJob::PrepareProgress() {
    stop_ = false;
    erasing_ = false;
    auto device = main_.SelectedDevice();
    TProgressWindow& progress = main_.Progress();
    progress.StartProgress(device ? device->GetDriveLetter() : std::string());
    progress.SetCloseEnabled(false);
    progress.SetCaption("0% " + MainText("IDS_100"));
    main_.View().ProcessMessages();
}

void TBurnJob::StartJob() {
    auto device = main_.SelectedDevice();
    auto& image = main_.Image();
    image.GetVolumeInfo().SetVolumeLabel(main_.Options().DiscTitle());
    image.SetUnderrunProtection(device->IsFeatureSupported(57));
    device->LockDevice();
    if (device->GetDiscInfo().GetDiscStatus() != DiscInfo::kBlank)
        StartErase();
    else
        StartWrite();
}

void TBurnJob::StartErase() {
    auto device = main_.SelectedDevice();
    int speed = device->GetMaxWriteSpeed();
    if (device->EraseDisc(true, speed)) {
        erasing_ = true;
        return;
    }
    main_.View().ShowMessage(MainText("IDS_17"), TMessageKind::Information);
    stop_ = true;
    FinishJob();
}

void TBurnJob::UpdateTitles() {
    std::string value = std::to_string(main_.Progress().Position()) + "% ";
    main_.View().SetApplicationTitle(value + main_.View().Caption());
    main_.Progress().SetCaption(value + MainText("IDS_100"));
}

void TBurnJob::OnEraseStatus(int status, int progress) {
    if (!running_)
        return;
    switch (status) {
    case burnengine::kEraseProgress:
        if (progress > 0 && progress < 90) {
            main_.Progress().SetPosition(progress / 10);
            UpdateTitles();
        }
        break;
    case burnengine::kEraseComplete:
        // The write starts from the window's loop, never inside the event.
        main_.View().StartErasingCompleteTimer();
        break;
    case burnengine::kEraseFailed:
        main_.View().ShowMessage(MainText("IDS_22"), TMessageKind::Information);
        stop_ = true;
        FinishJob();
        break;
    default:
        break;
    }
}

void TBurnJob::ContinueAfterErase() {
    if (running_)
        StartWrite();
}

void TBurnJob::StartWrite() {
    if (main_.Image().WriteDisc(main_.SelectedDevice())) {
        main_.Progress().SetCloseEnabled(true);
        return;
    }
    main_.View().ShowMessage(MainText("IDS_7"), TMessageKind::Information);
    stop_ = true;
    FinishJob();
}

void TBurnJob::OnWriteStatus(int status, int imageProgress) {
    if (!running_)
        return;
    switch (status) {
    case burnengine::kWriteProgress:
        if (erasing_)
            main_.Progress().SetPosition(
                static_cast<int>(std::trunc(imageProgress * 0.01 * 90 + 10)));
        else
            main_.Progress().SetPosition(imageProgress);
        UpdateTitles();
        break;
    case burnengine::kWriteFinished:
        BurnCompleted();
        FinishJob();
        break;
    case burnengine::kWriteEnded:
        FinishJob();
        break;
    case burnengine::kWriteFailed:
        main_.View().ShowMessage(MainText("IDS_12"), TMessageKind::Information);
        stop_ = true;
        FinishJob();
        break;
    default:
        UpdateTitles();
        break;
    }
}

void TBurnJob::BurnCompleted() {
    succeeded_ = true;
    auto device = main_.SelectedDevice();
    main_.Progress().SetPosition(100);
    UpdateTitles();
    device->UnlockDevice();
    if (main_.Options().EjectChecked())
        device->Eject();
    main_.View().PlayCompletionSound();
    main_.View().ShowMessage(MainText("IDS_11"), TMessageKind::Information);
    main_.Progress().SetPosition(0);
    main_.View().ProcessMessages();
}

void TBurnJob::FinishJob() {
    TProgressWindow& progress = main_.Progress();
    progress.EndProgress();
    progress.SetCloseEnabled(true);
    if (stop_)
        progress.Close();
    std::string caption = main_.View().Caption();
    main_.View().SetApplicationTitle(caption);
    progress.SetCaption(caption);
    if (auto device = main_.SelectedDevice())
        device->UnlockDevice();
    running_ = false;
}

void TBurnJob::StopJob() {
    main_.View().ProcessMessages();
    stop_ = true;
    main_.Image().CancelWrite();
}

} // namespace morvane::burner
