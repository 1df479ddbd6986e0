// The burner's user and views on a terminal: messages on standard error,
// questions on the terminal (answered yes by --yes, and no when there is no
// terminal to answer on), a text progress bar, and the 50 ms hand-over timer
// run by the command's event loop.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "burner/views.h"
#include "shell/job_progress.h"

namespace morvane::burner::cli {

class ConsoleProgressView;

// How a question is answered on the terminal.
struct TerminalAnswers {
    bool assumeYes = false;     // --yes: every question is answered yes
    std::string noTerminalHint; // appended when nobody can answer ("--yes answers yes")
    int interruptFd = -1;       // readable when the user asked to stop: the answer is no
};

// TEXT of ours for the terminal: its line breaks kept, every other control
// character (from a file name or a system message inside it) escaped by
// unicode::TerminalText.
std::string TerminalLines(const std::string& text);

// Asks QUESTION on the terminal (standard input) and waits for y or n. True
// for yes. Without a terminal on standard input the answer is no, and the
// reason is said.
bool AskOnTerminal(const std::string& question, const TerminalAnswers& answers);

class ConsoleUser : public BurnerUser {
public:
    ConsoleUser(ConsoleProgressView& progressView, const TerminalAnswers& answers)
        : progressView_(progressView), answers_(answers) {}
    void ShowMessage(const shell::Message& message) override;
    bool Ask(const shell::Message& question) override;
    std::string FolderText() const override { return folder_; }
    void SetFolderText(const std::string& text) override { folder_ = text; }
    void ShowSize(const SizeBar& bar) override { size_ = bar; }
    std::string Caption() const override { return "Torvesk"; }
    void ScheduleContinueAfterErase() override;
    void PlayCompletionSound() override {}

    const SizeBar& Size() const { return size_; }
    // True once, when the hand-over timer has become due.
    bool TimerDue();

private:
    ConsoleProgressView& progressView_;
    const TerminalAnswers& answers_;
    std::string folder_;
    SizeBar size_;
    std::optional<std::chrono::steady_clock::time_point> timer_;
};

class ConsoleOptionsView : public OptionsView {
public:
    void ClearRecorders() override { recorders_.clear(); }
    void AddRecorder(const std::string& name, int index) override {
        recorders_.push_back({name, index});
    }
    int RecorderCount() const override { return static_cast<int>(recorders_.size()); }
    void SelectRecorder(int position) override { selected_ = position; }
    int SelectedRecorderIndex() const override;
    std::string DiscTitle() const override { return title_; }
    bool EjectAfterBurning() const override { return eject_; }
    void SetEjectAfterBurning(bool eject) override { eject_ = eject; }
    void SetDiscTitle(std::string title) { title_ = std::move(title); }
    const std::vector<std::pair<std::string, int>>& Recorders() const { return recorders_; }

private:
    std::vector<std::pair<std::string, int>> recorders_;
    int selected_ = -1;
    std::string title_;
    bool eject_ = false;
};

// A burn's progress as a text bar on standard error.
class ConsoleProgressView : public shell::ProgressView {
public:
    void HideProgressWindow() override;
    void ShowPosition(int percent) override;
    // Ends the bar's line.
    void Finish();

private:
    int shown_ = -1;
    bool drawn_ = false;
};

} // namespace morvane::burner::cli
