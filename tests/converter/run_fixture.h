// Create-DVD runs with the real components into folders of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "converter/create_dvd_run.h"
#include "converter/load_presets.h"
#include "converter/texts.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/recording_user.h"

namespace morvane::converter::test {

class RunTest : public ComponentTest {
protected:
    void SetUp() override {
        const std::string presets =
            (std::filesystem::path(MORVANE_SOURCE_DIR) / "converter/data/DVDProfile.xml").string();
        // Loads the shipped presets with stored index 1, so runs use the second preset.
        ASSERT_TRUE(LoadPresets(session.Presets(), presets, 1).ok);
        // The optical-drive check always says no, no burner is found, and the completion sound is
        // only counted in chimes.
        options.onOpticalDrive = [](const std::string&) { return false; };
        options.findBurner = [] { return std::string(); };
        options.playCompletionSound = [this] { ++chimes; };
    }
    void AddClips(int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
            files.push_back(ClipFile("title" + std::to_string(i) + ".mp4"));
        // Every clip must be accepted; the session's questions are answered by user.
        ASSERT_EQ(session.AddFiles(files, user).added, count);
    }
    // The run and the launch choice live in members so tests can inspect them after Run returns.
    RunOutcome RunInto(const std::string& folder, int32_t choice = kLaunchNothing) {
        run = std::make_unique<CreateDvdRun>(session, user, user.progress, options);
        launchChoice = choice;
        return run->Run(folder, launchChoice);
    }
    static int CountIntermediates(const std::string& folder) {
        int count = 0;
        std::error_code ec;
        // With the error_code form, a missing folder counts zero instead of throwing.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("movie_", 0) == 0 || name.rfind("menu_", 0) == 0 ||
                name.rfind("zem_dvd_", 0) == 0)
                ++count;
        }
        return count;
    }
    // What the files below `folder` take, in bytes.
    static int64_t FolderBytes(const std::filesystem::path& folder) {
        int64_t total = 0;
        // Throws if the folder is missing, since no error_code is passed.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                total += static_cast<int64_t>(entry.file_size());
        return total;
    }
    static bool Empty(const std::string& folder) {
        std::error_code ec;
        // A missing or unreadable folder reports false.
        return std::filesystem::is_empty(folder, ec);
    }

    ConverterSession session;
    RecordingUser user;
    RunOptions options;
    std::unique_ptr<CreateDvdRun> run;
    int32_t launchChoice = kLaunchNothing;
    int chimes = 0;
};

} // namespace morvane::converter::test
