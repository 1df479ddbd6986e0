/*
 * A DeviceBase whose disc and behaviour come from a DeviceScript rather than hardware. Every query
 * reads script_ under mutex_, and every command first records its name in calls_, so the order of
 * requests can be checked later. A successful erase or write changes holdsData, so later queries
 * see the new state of the disc. DoWrite reads the image stream as a real write does and copies
 * the bytes into the script's output file when one is named; SetScript can swap the whole disc
 * between calls.
 */
#include "components/burnengine/scripted_device.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/process.h"

namespace morvane::burnengine {

ScriptedDevice::ScriptedDevice(DeviceScript script) : script_(std::move(script)) {}

// Calls DeviceBase's StopWorker while script_ and mutex_ still exist; members are destroyed only
// after this body returns.
ScriptedDevice::~ScriptedDevice() {
    StopWorker();
}

// Commands record before they check the script, so a refused erase or write still shows up in
// Calls.
void ScriptedDevice::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> ScriptedDevice::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool ScriptedDevice::Locked() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

void ScriptedDevice::SetScript(DeviceScript script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

bool ScriptedDevice::IsWriter() const {
    std::lock_guard lock(mutex_);
    return script_.writer;
}

std::string ScriptedDevice::GetDeviceString() const {
    std::lock_guard lock(mutex_);
    return script_.name;
}

std::string ScriptedDevice::GetDriveLetter() const {
    std::lock_guard lock(mutex_);
    return script_.driveLetter;
}

bool ScriptedDevice::Refresh(bool bRefreshLogicalSpace) {
    Record(bRefreshLogicalSpace ? "Refresh logical" : "Refresh");
    // Copied out under the lock, so that SetLastError and IsBusy run without mutex_ held.
    std::string unreachable;
    {
        std::lock_guard lock(mutex_);
        unreachable = script_.unreachable;
    }
    if (!unreachable.empty()) {
        SetLastError(unreachable);
        return false;
    }
    // Even a reachable recorder reports failure while DeviceBase says it is busy.
    return !IsBusy();
}

DiscInfo ScriptedDevice::GetDiscInfo() const {
    std::lock_guard lock(mutex_);
    // A mediaType of 0 means no disc, which is answered with a default DiscInfo.
    if (script_.mediaType == 0)
        return DiscInfo();
    return DiscInfo(script_.mediaType, script_.erasable,
                    script_.holdsData ? DiscInfo::kHoldsData : DiscInfo::kBlank, "scripted");
}

int64_t ScriptedDevice::GetCapacityBlocks(bool bLogical) const {
    (void)bLogical;
    std::lock_guard lock(mutex_);
    // A disc that holds data reports 0 blocks free, as if it were full; bLogical makes no
    // difference here.
    return script_.mediaType == 0 || script_.holdsData ? 0 : script_.capacityBlocks;
}

int64_t ScriptedDevice::GetCapacityAfterEraseBlocks() const {
    std::lock_guard lock(mutex_);
    // An erasable disc holding data reports its full capacity, since erasing frees it; a
    // non-erasable one holding data reports 0.
    if (script_.mediaType == 0 || (script_.holdsData && !script_.erasable))
        return 0;
    return script_.capacityBlocks;
}

bool ScriptedDevice::IsFeatureSupported(int dfFeature) const {
    std::lock_guard lock(mutex_);
    return script_.features.count(dfFeature) > 0;
}

int ScriptedDevice::GetMaxWriteSpeed() const {
    std::lock_guard lock(mutex_);
    return script_.maxWriteSpeed;
}

bool ScriptedDevice::LockDevice() {
    Record("LockDevice");
    std::lock_guard lock(mutex_);
    locked_ = true;
    return true;
}

bool ScriptedDevice::UnlockDevice() {
    Record("UnlockDevice");
    std::lock_guard lock(mutex_);
    locked_ = false;
    return true;
}

bool ScriptedDevice::Eject() {
    Record("Eject");
    std::lock_guard lock(mutex_);
    locked_ = false;
    return true;
}

errors::Status ScriptedDevice::PrepareErase(bool quick, int speedKbs) {
    // The recorded text carries the mode and speed, for example "EraseDisc quick 11080".
    Record(std::string("EraseDisc ") + (quick ? "quick " : "full ") + std::to_string(speedKbs));
    std::lock_guard lock(mutex_);
    if (script_.refuseErase || !script_.erasable || script_.mediaType == 0)
        return errors::Fail("the disc cannot be erased");
    return {};
}

errors::Status ScriptedDevice::DoErase(bool quick, int speedKbs, const EraseProgress& progress) {
    (void)quick, (void)speedKbs;
    std::vector<int> steps;
    bool fail;
    {
        std::lock_guard lock(mutex_);
        steps = script_.eraseSteps;
        fail = script_.failErase;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        // With failErase set, the erase fails at the halfway step. With the default 11 steps, 11/2
        // = 5, so 0 to 40 are reported and the failure comes before 50.
        if (fail && i == steps.size() / 2)
            return errors::Fail("the scripted erase failed");
        progress(steps[i]);
    }
    // Covers an empty step list, where the halfway check inside the loop never runs.
    if (fail)
        return errors::Fail("the scripted erase failed");
    std::lock_guard lock(mutex_);
    // Only a successful erase blanks the disc, so PrepareWrite accepts it afterwards.
    script_.holdsData = false;
    return {};
}

errors::Status ScriptedDevice::PrepareWrite(int64_t sizeBytes) {
    Record("Write");
    std::lock_guard lock(mutex_);
    if (script_.refuseWrite)
        return errors::Fail("the scripted recorder refuses to write");
    if (script_.mediaType == 0)
        return errors::Fail("there is no disc in the recorder");
    if (script_.holdsData)
        return errors::Fail("the disc holds data");
    // Compares bytes against blocks times kImageBlockSize; a disc holding data was already refused
    // above.
    if (sizeBytes > script_.capacityBlocks * kImageBlockSize)
        return errors::Fail("the image does not fit on the disc");
    return {};
}

errors::Result<ScriptedDevice::WriteOutcome>
ScriptedDevice::DoWrite(ImageStream& stream, const WriteSettings& settings,
                        const WriteProgress& progress, const std::atomic<bool>& cancel) {
    (void)settings;
    std::string output;
    int failAt;
    {
        std::lock_guard lock(mutex_);
        output = script_.outputFile;
        failAt = script_.failWriteAtPercent;
    }
    process::UniqueFd out;
    if (!output.empty()) {
        // O_TRUNC keeps a longer file from an earlier run from leaving stale bytes after the new
        // image.
        out.reset(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out)
            return errors::Fail(output + ": " + std::strerror(errno));
    }
    const int64_t total = stream.SizeBlocks();
    std::vector<unsigned char> buffer(16 * kImageBlockSize);
    int64_t written = 0;
    progress(0, total);
    for (;;) {
        if (cancel.load())
            return WriteOutcome::Cancelled;
        // Cancel is checked before every read. A read that fails while cancel is set is reported
        // as Cancelled, not as an error.
        long n = stream.Read(buffer.data(), static_cast<long>(buffer.size()));
        if (n < 0) {
            if (cancel.load())
                return WriteOutcome::Cancelled;
            return errors::Fail("the image could not be read");
        }
        if (n == 0)
            break;
        if (out) {
            for (long done = 0; done < n;) {
                // Loops over short writes and retries after EINTR; a 0 or an error returns a
                // failure naming the file.
                ssize_t w = ::write(out.get(), buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return errors::Fail(output + ": " + std::strerror(errno));
                done += w;
            }
        }
        // Integer division: a trailing partial block of the image is not counted in progress.
        written += n / kImageBlockSize;
        progress(written, total);
        // With failAt 50 and a total of 1000 blocks, full 16-block reads reach 512 first, and the
        // write fails there. A negative failAt or an empty image never fails.
        if (failAt >= 0 && total > 0 && written * 100 / total >= failAt)
            return errors::Fail("the scripted write failed");
    }
    return WriteOutcome::Finished;
}

errors::Status ScriptedDevice::AfterWrite(bool good, int64_t sizeBytes) {
    (void)sizeBytes;
    std::lock_guard lock(mutex_);
    // A good write marks the disc as holding data, so the next PrepareWrite refuses until it is
    // erased. A failed one deletes the output file.
    if (good)
        script_.holdsData = true;
    else if (!script_.outputFile.empty())
        (void)::unlink(script_.outputFile.c_str()); // a broken write leaves no image behind
    return {};
}

} // namespace morvane::burnengine
