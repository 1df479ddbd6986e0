// The burner's views on a terminal: messages on standard error, the erase
// question on the terminal, a text progress bar, and the 50 ms hand-over
// timer run by the command's event loop.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "burner/views.h"

namespace morvane::burner::cli {

class ConsoleProgress;

class ConsoleMainView : public IMainView {
public:
    explicit ConsoleMainView(ConsoleProgress& progress) : progress_(progress) {}
    void ShowMessage(const std::string& text, TMessageKind kind) override;
    bool AskYesNo(const std::string& text) override;
    std::string InputText() const override { return input_; }
    void SetInputText(const std::string& text) override { input_ = text; }
    void ShowSize(const TSizeBar& bar) override { size_ = bar; }
    std::string Caption() const override { return "Torvesk"; }
    void SetApplicationTitle(const std::string&) override {}
    void SetMainWindowEnabled(bool) override {}
    void ProcessMessages() override {}
    void StartErasingCompleteTimer() override;
    void PlayCompletionSound() override {}

    const TSizeBar& Size() const { return size_; }
    // True once, when the hand-over timer has become due.
    bool TimerDue();

private:
    ConsoleProgress& progress_;
    std::string input_;
    TSizeBar size_;
    std::optional<std::chrono::steady_clock::time_point> timer_;
};

class ConsoleOptionsView : public IOptionsView {
public:
    void ClearRecorders() override { recorders_.clear(); }
    void AddRecorder(const std::string& name, int index) override {
        recorders_.push_back({name, index});
    }
    int RecorderCount() const override { return static_cast<int>(recorders_.size()); }
    void SelectRecorder(int position) override { selected_ = position; }
    int SelectedRecorderIndex() const override;
    std::string DiscTitle() const override { return title_; }
    bool EjectChecked() const override { return eject_; }
    void SetEjectChecked(bool checked) override { eject_ = checked; }
    void SetDiscTitle(std::string title) { title_ = std::move(title); }

private:
    std::vector<std::pair<std::string, int>> recorders_;
    int selected_ = -1;
    std::string title_;
    bool eject_ = false;
};

class ConsoleProgress : public IProgressPresenter {
public:
    void ShowWindow() override {}
    void HideWindow() override;
    void ShowPosition(int percent) override;
    void ShowCaption(const std::string&) override {}
    void ShowCloseButton(const std::string&, bool) override {}
    void Finish();

private:
    int shown_ = -1;
    bool drawn_ = false;
};

} // namespace morvane::burner::cli
