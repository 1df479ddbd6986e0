// The command line as the converter's user: messages on standard error
// (the success message on standard output), questions on the terminal, the
// progress display, and Ctrl+C as the stop request.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "converter/cli/progress_display.h"
#include "converter/create_dvd_run.h"

namespace morvane::converter::cli {

// Installs handlers for SIGINT and SIGTERM that only record the signal.
void InstallStopHandlers();
// The signal that asked to stop (0 when none).
int StopSignal();

class CliUser final : public RunUser {
public:
    // `replaceVideoTs`: --yes; `launchChoice` is what --then asked for;
    // `verbose`: --verbose.
    CliUser(bool replaceVideoTs, int32_t launchChoice, bool verbose = false);

    void ShowMessage(const Message& message) override;
    bool Ask(const Message& question) override;
    bool ChooseLaunch(int32_t& choice) override;
    void RunStarted(const std::string& outputFolder) override;
    void Progress(int percent) override;
    bool StopRequested() override;
    void RunEnded(bool closeProgress) override;

    // Whether a VIDEO_TS question was refused because nobody could answer it.
    bool RefusedUnasked() const { return refusedUnasked_; }

private:
    bool replaceVideoTs_;
    int32_t launchChoice_;
    bool interactive_;
    bool refusedUnasked_ = false;
    ProgressDisplay progress_;
};

// "FILE: TEXT" (or TEXT) on one line, as the command line prints a message.
std::string MessageLine(const Message& message);

} // namespace morvane::converter::cli
