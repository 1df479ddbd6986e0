// The scripted test device behaves like a recorder towards the engine: its
// writes take the real image stream and its events arrive like a drive's.
#include <filesystem>

#include <gtest/gtest.h>

#include "components/burnengine/engine.h"
#include "components/burnengine/scripted_device.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::burnengine {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::PumpUntil;
using testing::TempDir;

class ScriptedDeviceTest : public ::testing::Test {
protected:
    // The first call initializes the engine and attaches the log once; later calls only add
    // devices to the same engine. EXPECT is used because this helper returns a value.
    std::shared_ptr<ScriptedDevice> Add(DeviceScript script) {
        if (!engine_.IsInitialized()) {
            EngineOptions options;
            options.scanDrives = false;
            EXPECT_TRUE(engine_.Initialize(false, options));
            log_.Attach(engine_);
        }
        auto device = std::make_shared<ScriptedDevice>(std::move(script));
        // Devices get indices in the order they are added, as DevicesAreIndexedInTheOrderTheyJoin
        // checks.
        engine_.AddDevice(device);
        return device;
    }

    // Each call builds a new image from the fixture folder, with its own image ID.
    std::unique_ptr<IDataImageX> Image() {
        auto image = engine_.CreateDataImage();
        EXPECT_TRUE(image->AddDVDVideoLayout(testing::DvdFixtureFolder() + "/VIDEO_TS"));
        return image;
    }

    TempDir tmp_;
    TDVDEngineX engine_;
    EventLog log_;
};

TEST_F(ScriptedDeviceTest, WriteGoesThroughTheImageStreamIntoItsFile) {
    DeviceScript script;
    script.outputFile = tmp_.File("written.iso");
    auto device = Add(script);
    auto image = Image();
    ASSERT_TRUE(image->WriteDisc(device));
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    EXPECT_EQ(log_.writes.back().status, kWriteFinished);
    // The write event carries the ID of the image being written.
    EXPECT_EQ(log_.writes.back().lImageID, image->GetImageID());
    // The scripted device stores the full image stream, byte for byte the image size, and the
    // player libraries can read it.
    EXPECT_EQ(static_cast<double>(fs::file_size(script.outputFile)), image->GetImageSizeBytes());
    EXPECT_EQ(testing::CheckWithPlayerLibraries(script.outputFile).titles, 2);
    EXPECT_EQ(device->GetDiscInfo().GetDiscStatus(), DiscInfo::kHoldsData);
}

TEST_F(ScriptedDeviceTest, FailingWriteReportsFailureAndRemovesItsFile) {
    DeviceScript script;
    script.outputFile = tmp_.File("written.iso");
    // The write fails once 40 percent is reached. No event may report Finished, the partial file
    // is removed, and the device's error names the scripted failure.
    script.failWriteAtPercent = 40;
    auto device = Add(script);
    auto image = Image();
    ASSERT_TRUE(image->WriteDisc(device));
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.WriteEnded(); }));
    EXPECT_EQ(log_.writes.back().status, kWriteFailed);
    for (const auto& e : log_.writes)
        EXPECT_NE(e.status, kWriteFinished);
    EXPECT_FALSE(fs::exists(script.outputFile));
    EXPECT_NE(device->LastError().find("scripted write failed"), std::string::npos);
}

TEST_F(ScriptedDeviceTest, EraseReportsItsStepsThenCompletes) {
    DeviceScript script;
    script.mediaType = kMediaDvdRw;
    script.erasable = true;
    script.holdsData = true;
    auto device = Add(script);
    // eraseSteps is never set here, so the script's default steps are used: one progress event per
    // step, in order, then one completion.
    ASSERT_TRUE(device->EraseDisc(true, 4000));
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.EraseEnded(); }));
    ASSERT_EQ(log_.erases.size(), script.eraseSteps.size() + 1);
    for (size_t i = 0; i < script.eraseSteps.size(); ++i) {
        EXPECT_EQ(log_.erases[i].status, kEraseProgress);
        EXPECT_EQ(log_.erases[i].nProgress, script.eraseSteps[i]);
    }
    EXPECT_EQ(log_.erases.back().status, kEraseComplete);
    EXPECT_EQ(device->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
}

TEST_F(ScriptedDeviceTest, RefusedAndFailingErases) {
    DeviceScript refused;
    refused.mediaType = kMediaDvdRw;
    refused.erasable = true;
    refused.holdsData = true;
    // A refused erase fails at once: EraseDisc returns false and no erase is started.
    refused.refuseErase = true;
    EXPECT_FALSE(Add(refused)->EraseDisc(true, 0));

    // failing copies refused, so it keeps the same media and data, and only the two erase flags
    // change.
    DeviceScript failing = refused;
    failing.refuseErase = false;
    failing.failErase = true;
    auto device = Add(failing);
    // The erase starts (true) but ends with kEraseFailed. The event carries this device's index
    // (1, since refused joined first), and the disc stays non-blank.
    ASSERT_TRUE(device->EraseDisc(true, 0));
    ASSERT_TRUE(PumpUntil(engine_, [&] { return log_.EraseEnded(); }));
    EXPECT_EQ(log_.erases.back().status, kEraseFailed);
    EXPECT_EQ(log_.erases.back().nDeviceIndex, device->GetDeviceIndex());
    EXPECT_NE(device->GetDiscInfo().GetDiscStatus(), DiscInfo::kBlank);
}

TEST_F(ScriptedDeviceTest, DevicesAreIndexedInTheOrderTheyJoin) {
    // An empty script is enough to add a device, and devices are indexed 0, 1 in the order they
    // join.
    auto first = Add({});
    auto second = Add({});
    EXPECT_EQ(engine_.GetDeviceCount(), 2);
    EXPECT_EQ(first->GetDeviceIndex(), 0);
    EXPECT_EQ(second->GetDeviceIndex(), 1);
    EXPECT_EQ(engine_.GetDevice(1), second);
    // Any index out of range, above or below, gives nullptr instead of failing.
    EXPECT_EQ(engine_.GetDevice(2), nullptr);
    EXPECT_EQ(engine_.GetDevice(-1), nullptr);
}

} // namespace
} // namespace morvane::burnengine
