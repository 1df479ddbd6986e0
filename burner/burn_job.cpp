#include "burner/burn_job.h"

#include <cmath>
#include <filesystem>

#include "burner/burner_session.h"
#include "burner/disc_info.h"
#include "burner/optical_drive.h"
#include "burner/texts.h"
#include "components/burnengine/events.h"
#include "components/burnengine/volume_label.h"

namespace morvane::burner {

namespace {

namespace be = burnengine;
using be::DiscInfo;
using shell::MessageKind;
using shell::Text;

std::string Join(const std::string& a, const std::string& b) {
    return b.empty() ? a : a + "\n\n" + b;
}

// The recorder feature that says it can rewrite the media, by media code.
int RewriteFeatureFor(int mediaCode) {
    switch (mediaCode) {
    case be::kMediaDvdRam:
        return be::kFeatureDvdRamWrite;
    case be::kMediaDvdRw:
        return be::kFeatureDvdRwWrite;
    case be::kMediaDvdPlusRw:
        return be::kFeatureDvdPlusRwWrite;
    case be::kMediaCdRw:
        return be::kFeatureCdRwWrite;
    case be::kMediaBdRe:
        return be::kFeatureBdReWrite;
    default:
        return -1;
    }
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

BurnJob::BurnJob(BurnerSession& main) : main_(main) {}

void BurnJob::Tell(const shell::TextId& id, const std::string& reason, const std::string& file) {
    shell::Message message =
        shell::MakeMessage(MessageKind::Information, id, Join(Text(id), reason));
    message.file = file;
    main_.User().ShowMessage(message);
}

void BurnJob::Fail(const shell::TextId& id, const std::string& reason, const std::string& file) {
    Tell(id, reason, file);
    stop_ = true;
    FinishJob();
}

void BurnJob::Burn() {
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

bool BurnJob::CheckBeforeBurn() {
    std::string folder = main_.User().FolderText();
    auto device = main_.SelectedDevice();
    const shell::TextId* error = nullptr;
    if (folder.empty()) {
        error = &texts::kNoFolderGiven;
    } else if (std::string optical = OpticalDeviceOf(folder); !optical.empty()) {
        if (device && optical == CanonicalDevice(device->GetDriveLetter()))
            error = &texts::kFolderOnTheDisc;
    } else if (!FolderExists(folder)) {
        error = &texts::kFolderMissing;
    }
    if (error) {
        Tell(*error, {}, folder);
        return false;
    }
    // A job needs a recorder.
    if (!device) {
        Tell(texts::kNoRecorder);
        return false;
    }
    // The folder is read again, whether or not the field was typed into: the
    // disc is weighed against the folder as it is now, and a folder the image
    // tool no longer takes is refused before anything on the disc is touched.
    if (!main_.LoadDvdFolder(folder, true))
        return false;
    return CheckDisc();
}

std::string BurnJob::SpaceMessage(double capacityBytes, double neededBytes) const {
    const std::string& separator = main_.DecimalSeparator();
    return Join(Join(Text(texts::kNotEnoughRoom), FormatFixed2(capacityBytes / kMiB, separator) +
                                                      " Mb " + Text(texts::kSpaceOnDisc)),
                FormatFixed2(neededBytes / kMiB, separator) + " Mb " + Text(texts::kSpaceNeeded));
}

bool BurnJob::CheckDisc() {
    auto device = main_.SelectedDevice();
    auto& image = main_.Image();
    // A recorder that cannot be reached, or a file that cannot be written,
    // says why rather than showing an empty disc.
    bool reachable = false;
    main_.RunBlocking([&] { reachable = device->Refresh(true); });
    if (!reachable) {
        Tell(texts::kRecorderUnusable, device->LastError(), device->GetDriveLetter());
        return false;
    }
    DiscInfo info = device->GetDiscInfo();
    if (info.GetMediaType() == be::kMediaNone) {
        Tell(texts::kNoDisc);
        return false;
    }
    if (!info.IsDVDMediaType()) {
        Tell(texts::kNotADvd, Text(texts::kInsertWritableDvd));
        return false;
    }
    double needed = image.GetImageSizeBytes();
    double capacity = static_cast<double>(device->GetCapacityBlocks(true)) * image.GetBlockSize();
    if (info.GetDiscStatus() == DiscInfo::kBlank) {
        if (capacity >= needed)
            return true;
        main_.User().ShowMessage(shell::MakeMessage(MessageKind::Information, texts::kNotEnoughRoom,
                                                    SpaceMessage(capacity, needed)));
        return false;
    }
    if (!info.IsErasable()) {
        Tell(texts::kDiscNotErasable);
        return false;
    }
    int feature = RewriteFeatureFor(info.GetMediaType());
    if (feature < 0 || !device->IsFeatureSupported(feature)) {
        Tell(texts::kDiscHoldsData, Text(texts::kCannotErase));
        return false;
    }
    // The room the disc will have once erased, as the recorder tells it (a
    // pseudo-drive's limit, an overwritable disc's size); the media's nominal
    // size where it cannot tell. Whatever does not fit is refused here,
    // before the question: an erase is never followed by a refusal.
    int64_t erasedBlocks = device->GetCapacityAfterEraseBlocks();
    capacity = erasedBlocks > 0 ? static_cast<double>(erasedBlocks) * image.GetBlockSize()
                                : TDiscInfo(info.GetMediaType()).Capacity();
    if (capacity < needed) {
        main_.User().ShowMessage(shell::MakeMessage(MessageKind::Information, texts::kNotEnoughRoom,
                                                    SpaceMessage(capacity, needed)));
        return false;
    }
    // What is on the disc is the user's: it is erased only when they say so,
    // whoever asked for the burn (a burn started from the command line too).
    shell::Message question =
        shell::MakeMessage(MessageKind::Confirmation, texts::kDiscHoldsData,
                           Join(Text(texts::kDiscHoldsData) + " " + Text(texts::kEraseQuestion),
                                Text(texts::kEraseWarning)));
    question.file = device->GetDriveLetter();
    return main_.User().Ask(question);
}

void BurnJob::PrepareProgress() {
    stop_ = false;
    erasing_ = false;
    auto device = main_.SelectedDevice();
    shell::JobProgress& progress = main_.Progress();
    progress.BeginRun(device ? device->GetDriveLetter() : std::string());
    // "Stop" waits for the write: an erase cannot be cut short.
    progress.SetCloseEnabled(false);
    main_.User().ProcessPendingMessages();
}

void BurnJob::StartJob() {
    auto device = main_.SelectedDevice();
    auto& image = main_.Image();
    image.GetVolumeInfo().SetVolumeLabel(main_.Options().DiscTitle());
    image.SetUnderrunProtection(device->IsFeatureSupported(be::kFeatureUnderrunProtection));
    main_.RunBlocking([&] { device->LockDevice(); });
    if (device->GetDiscInfo().GetDiscStatus() != DiscInfo::kBlank)
        StartErase();
    else
        StartWrite();
}

void BurnJob::StartErase() {
    auto device = main_.SelectedDevice();
    int speed = device->GetMaxWriteSpeed();
    if (device->EraseDisc(true, speed)) {
        erasing_ = true;
        return;
    }
    Fail(texts::kCannotErase, device->LastError(), device->GetDriveLetter());
}

void BurnJob::OnEraseStatus(int status, int progress) {
    if (!running_)
        return;
    switch (status) {
    case be::kEraseProgress:
        if (progress > 0 && progress < 90) {
            main_.Progress().SetProgress(progress / 10);
        }
        break;
    case be::kEraseComplete:
        // The write starts from the window's loop, never inside the event.
        main_.User().ScheduleContinueAfterErase();
        break;
    case be::kEraseFailed: {
        auto device = main_.SelectedDevice();
        Fail(texts::kEraseFailed, device->LastError(), device->GetDriveLetter());
        break;
    }
    default:
        break;
    }
}

void BurnJob::ContinueAfterErase() {
    if (!running_)
        return;
    // Asked to stop while erasing: the disc is blank now, and stays so.
    if (stop_) {
        FinishJob();
        return;
    }
    StartWrite();
}

void BurnJob::StartWrite() {
    auto device = main_.SelectedDevice();
    if (main_.Image().WriteDisc(device)) {
        main_.Progress().SetCloseEnabled(true);
        return;
    }
    Fail(texts::kWriteNotStarted, main_.Image().LastError(), device->GetDriveLetter());
}

void BurnJob::OnWriteStatus(int status, int imageProgress) {
    if (!running_)
        return;
    switch (status) {
    case be::kWriteProgress:
        if (erasing_)
            main_.Progress().SetProgress(
                static_cast<int>(std::trunc(imageProgress * 0.01 * 90 + 10)));
        else
            main_.Progress().SetProgress(imageProgress);
        break;
    case be::kWriteFinished:
        BurnCompleted();
        FinishJob();
        break;
    case be::kWriteEnded:
        FinishJob();
        break;
    case be::kWriteFailed: {
        auto device = main_.SelectedDevice();
        Fail(texts::kWriteFailed, device->LastError(), device->GetDriveLetter());
        break;
    }
    default:
        main_.Progress().ShowPercent();
        break;
    }
}

void BurnJob::BurnCompleted() {
    succeeded_ = true;
    auto device = main_.SelectedDevice();
    main_.Progress().SetProgress(100);
    device->UnlockDevice();
    if (main_.Options().EjectAfterBurning())
        main_.RunBlocking([&] { device->Eject(); });
    main_.RememberRecorder(*device);
    main_.User().PlayCompletionSound();
    // An image file is written, not burned; a title that had to change says
    // what the disc is called now.
    const shell::TextId& done =
        device->IsImageFile() ? texts::kImageComplete : texts::kBurnComplete;
    std::string title = main_.Image().GetVolumeInfo().GetVolumeLabel();
    std::string note;
    if (be::LabelDiffersFromTitle(title))
        note = Text(texts::kLabelWritten) + " " + main_.Image().GetVolumeInfo().EffectiveLabel();
    Tell(done, note, device->GetDriveLetter());
    main_.Progress().ResetBar();
    main_.User().ProcessPendingMessages();
}

void BurnJob::FinishJob() {
    // A stopped or failed job closes its window; a finished one leaves it
    // open with "Close".
    main_.Progress().EndRun(stop_);
    if (auto device = main_.SelectedDevice())
        device->UnlockDevice();
    running_ = false;
}

void BurnJob::StopJob() {
    main_.User().ProcessPendingMessages();
    stop_ = true;
    main_.Image().CancelWrite();
}

} // namespace morvane::burner
