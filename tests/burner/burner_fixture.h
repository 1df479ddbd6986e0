// A burner core on recording views with scripted recorders, in a registry of
// its own, and the real DVD folder fixture loaded.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "burner/burner_session.h"
#include "burner/texts.h"
#include "components/burnengine/scripted_device.h"
#include "tests/burner/recording_views.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::shell {
// Names a text in test failures by where it comes from.
inline void PrintTo(const TextId& id, std::ostream* os) {
    *os << id.window << "/" << id.key << " \"" << id.english << "\"";
}
} // namespace morvane::shell

namespace morvane::burner::testing {

class BurnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp_.File("registry"));
        ::setenv("MORVANE_REGISTRY_DIR", tmp_.File("registry").c_str(), 1);
        dvd_ = morvane::testing::DvdFixtureFolder();
    }

    // Makes the core with these scripted recorders (engine indexes 0, 1, ...).
    void Start(std::vector<burnengine::DeviceScript> scripts, bool load = true) {
        BurnerOptions options;
        options.scanDrives = false;
        options.decimalSeparator = ".";
        for (auto& script : scripts) {
            if (script.outputFile.empty())
                script.outputFile = tmp_.File("disc" + std::to_string(devices_.size()) + ".iso");
            devices_.push_back(std::make_shared<burnengine::ScriptedDevice>(script));
            options.extraDevices.push_back(devices_.back());
        }
        main_ = std::make_unique<BurnerSession>(view_, options_, progress_, options);
        ASSERT_TRUE(main_->Initialize());
        if (load) {
            ASSERT_TRUE(main_->LoadDvdFolder(dvd_, true));
        }
    }

    // Presses "Burn" and runs the window's loop until the job has ended,
    // firing the hand-over timer as a window would.
    void Burn() {
        main_->Job().Burn();
        RunLoop();
    }

    void RunLoop() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int fired = 0;
        while (main_->Job().Running()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the job did not end";
            main_->Engine().WaitForEvents(std::chrono::milliseconds(100));
            main_->Engine().ProcessEvents();
            if (view_.timerStarts > fired) {
                ++fired;
                positionsBeforeWrite_ = progress_.positions.size();
                closeEnabledAtHandOver_ = main_->Progress().CloseEnabled();
                formCloseAtHandOver_ = main_->Progress().RequestClose();
                main_->Job().ContinueAfterErase();
            }
        }
    }

    std::shared_ptr<burnengine::ScriptedDevice> Device(size_t i = 0) { return devices_.at(i); }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : view_.messages)
            texts.push_back(m.text);
        return texts;
    }
    // Which messages were shown, by the text each comes from.
    std::vector<shell::TextId> MessageIds() const {
        std::vector<shell::TextId> ids;
        for (const auto& m : view_.messages)
            ids.push_back(m.id);
        return ids;
    }

    morvane::testing::TempDir tmp_;
    std::string dvd_;
    RecordingUser view_;
    RecordingOptionsView options_;
    RecordingProgressView progress_;
    std::vector<std::shared_ptr<burnengine::ScriptedDevice>> devices_;
    std::unique_ptr<BurnerSession> main_;
    size_t positionsBeforeWrite_ = 0;
    bool closeEnabledAtHandOver_ = true;
    bool formCloseAtHandOver_ = true;
};

} // namespace morvane::burner::testing
