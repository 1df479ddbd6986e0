// A user and views that record what the burner's core shows and asks, for
// the tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "burner/views.h"
#include "shell/job_progress.h"

namespace morvane::burner::testing {

// Stands in for the burner's user and records every call. events interleaves messages, questions,
// timer starts and chimes in one ordered list, so a test can check the order across kinds as well
// as each kind alone.
class RecordingUser : public BurnerUser {
public:
    // onMessage runs before the message is stored. A callback therefore sees messages holding only
    // the earlier ones.
    void ShowMessage(const shell::Message& message) override {
        if (onMessage)
            onMessage(message);
        messages.push_back(message);
        events.push_back("message: " + message.text);
    }
    // Every question gets the same reply, answer, which is yes unless a test changes it.
    bool Ask(const shell::Message& question) override {
        questions.push_back(question);
        events.push_back("question");
        return answer;
    }
    std::string FolderText() const override { return folder; }
    void SetFolderText(const std::string& text) override { folder = text; }
    void ShowSize(const SizeBar& bar) override { size = bar; }
    std::string Caption() const override { return "Torvesk 1.0"; }
    void SetApplicationTitle(const std::string& title) override { applicationTitle = title; }
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    // Only counts the calls; nothing pending is run here.
    void ProcessPendingMessages() override { ++processed; }
    // Nothing is scheduled here. The call is only counted and logged as "timer", so any
    // continuation has to be driven by the test itself.
    void ScheduleContinueAfterErase() override {
        ++timerStarts;
        events.push_back("timer");
    }
    void PlayCompletionSound() override { events.push_back("chime"); }

    std::function<void(const shell::Message&)> onMessage;
    std::vector<shell::Message> messages;
    std::vector<shell::Message> questions;
    std::vector<std::string> events;
    bool answer = true;
    std::string folder;
    SizeBar size;
    std::string applicationTitle;
    bool mainEnabled = true;
    int processed = 0;
    int timerStarts = 0;
};

// Keeps the list position of the selection apart from the engine index stored with each recorder
// name.
class RecordingOptionsView : public OptionsView {
public:
    // The comma operator clears the list and then drops the selection. A stale position never
    // points into the new list.
    void ClearRecorders() override { recorders.clear(), selected = -1; }
    void AddRecorder(const std::string& name, int index) override {
        recorders.push_back({name, index});
    }
    int RecorderCount() const override { return static_cast<int>(recorders.size()); }
    void SelectRecorder(int position) override { selected = position; }
    // Maps the selected position to its engine index. For example, with recorders {("A", 3)} and
    // selected 0 the result is 3. With selected 1 or -1 it is -1.
    int SelectedRecorderIndex() const override {
        return selected >= 0 && selected < RecorderCount() ? recorders[selected].second : -1;
    }
    std::string DiscTitle() const override { return title; }
    bool EjectAfterBurning() const override { return eject; }
    void SetEjectAfterBurning(bool on) override { eject = on; }

    std::vector<std::pair<std::string, int>> recorders;
    int selected = -1;
    std::string title;
    bool eject = false;
};

// Positions and captions keep every call in order, while the close button keeps only its last
// caption and state.
class RecordingProgressView : public shell::ProgressView {
public:
    void ShowProgressWindow() override { shown = true; }
    void HideProgressWindow() override { shown = false; }
    void ShowPosition(int percent) override { positions.push_back(percent); }
    void ShowCaption(const std::string& caption) override { captions.push_back(caption); }
    void ShowCloseButton(const std::string& caption, bool enabled) override {
        closeCaption = caption;
        closeEnabled = enabled;
    }

    bool shown = false;
    std::vector<int> positions;
    std::vector<std::string> captions;
    std::string closeCaption;
    bool closeEnabled = true;
};

} // namespace morvane::burner::testing
