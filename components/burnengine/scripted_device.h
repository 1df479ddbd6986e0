// A recorder with a scripted disc, for what a file cannot show: no disc, a
// blank DVD-R, a DVD-RW holding data, a DVD+RW, a CD-R, a recorder lacking a
// feature, an erase or a write that fails. Its writes go through the same
// image stream as a real write and land in a real file.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "components/burnengine/device_base.h"
#include "components/burnengine/media.h"

namespace morvane::burnengine {

struct DeviceScript {
    std::string name = "Scripted DVD recorder";
    std::string driveLetter = "/dev/scripted0";
    bool writer = true;

    std::string unreachable; // Refresh fails with this reason (a recorder gone away)

    int mediaType = kMediaDvdR; // media code (media.h); 0 = no disc
    bool erasable = false;
    bool holdsData = false;
    int64_t capacityBlocks = 2295104; // a single-layer DVD, once blank
    std::set<int> features = {kFeatureCdRwWrite,   kFeatureDvdRwWrite,
                              kFeatureDvdRamWrite, kFeatureDvdPlusRwWrite,
                              kFeatureBdReWrite,   kFeatureUnderrunProtection};
    int maxWriteSpeed = 11080;

    bool refuseErase = false; // EraseDisc answers false
    bool failErase = false;   // the erase starts and then fails
    std::vector<int> eraseSteps = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

    bool refuseWrite = false;    // the write does not start
    int failWriteAtPercent = -1; // the write fails on reaching this percentage
    std::string outputFile;      // where the written image goes; empty: discarded
};

class ScriptedDevice final : public DeviceBase {
public:
    explicit ScriptedDevice(DeviceScript script);
    ~ScriptedDevice() override;

    // What the job asked of the device, in order ("Refresh", "LockDevice",
    // "EraseDisc quick 11080", "Write", "UnlockDevice", "Eject", ...).
    std::vector<std::string> Calls() const;
    bool Locked() const;
    // Changes the disc between calls (e.g. a disc inserted later).
    void SetScript(DeviceScript script);

    bool IsWriter() const override;
    std::string GetDeviceString() const override;
    std::string GetDriveLetter() const override;
    bool Refresh(bool bRefreshLogicalSpace) override;
    DiscInfo GetDiscInfo() const override;
    int64_t GetCapacityBlocks(bool bLogical) const override;
    int64_t GetCapacityAfterEraseBlocks() const override;
    bool IsFeatureSupported(int dfFeature) const override;
    int GetMaxWriteSpeed() const override;
    bool LockDevice() override;
    bool UnlockDevice() override;
    bool Eject() override;

protected:
    errors::Status PrepareErase(bool quick, int speedKbs) override;
    errors::Status DoErase(bool quick, int speedKbs, const EraseProgress& progress) override;
    errors::Status PrepareWrite(int64_t sizeBytes) override;
    errors::Result<WriteOutcome> DoWrite(ImageStream& stream, const WriteSettings& settings,
                                         const WriteProgress& progress,
                                         const std::atomic<bool>& cancel) override;
    errors::Status AfterWrite(bool good, int64_t sizeBytes) override;

private:
    void Record(std::string call);
    mutable std::mutex mutex_;
    DeviceScript script_;
    std::vector<std::string> calls_;
    bool locked_ = false;
};

} // namespace morvane::burnengine
