// The command line as the converter's user: messages on standard error
// (the success message on standard output), questions on the terminal, the
// run's progress drawn as the progress display, and Ctrl+C, a closed
// terminal (SIGHUP) or SIGTERM as the stop request.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "converter/cli/progress_display.h"
#include "converter/converter_user.h"
#include "shell/job_progress.h"

namespace morvane::converter::cli {

// Installs handlers for SIGINT, SIGHUP and SIGTERM that only record the
// signal, and ignores SIGPIPE (a closed terminal or pipe must not end the
// program before it has cleaned up). A SIGHUP ignored when the program
// started (nohup) stays ignored.
void InstallStopHandlers();
// The signal that asked to stop (0 when none).
int StopSignal();

class CliUser final : public ConverterUser, private shell::ProgressView {
public:
    // `assumeYes`: --yes (replace VIDEO_TS, accept a dual-layer size);
    // `launchChoice` is what --then asked for; `verbose`: --verbose.
    CliUser(bool assumeYes, int32_t launchChoice, bool verbose = false);

    void ShowMessage(const shell::Message& message) override;
    bool Ask(const shell::Message& question) override;
    bool ChooseLaunch(int32_t& choice) override;
    bool StopRequested() override;

    shell::JobProgress& Progress() { return progress_; }

    // Whether a question was refused because nobody could answer it.
    bool RefusedUnasked() const { return refusedUnasked_; }

private:
    void ShowProgressWindow() override;
    void ShowPosition(int percent) override;
    void ShowRunning(bool running) override;

    bool assumeYes_;
    int32_t launchChoice_;
    bool interactive_;
    bool refusedUnasked_ = false;
    ProgressDisplay display_;
    shell::JobProgress progress_;
};

// "FILE: TEXT" (or TEXT) on one line, as the command line prints a message.
std::string MessageLine(const shell::Message& message);

} // namespace morvane::converter::cli
