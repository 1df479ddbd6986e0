#include "converter/cli/cli_user.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "converter/create_dvd_run.h"
#include "converter/texts.h"
#include "platform/unicode/utf8.h"

namespace morvane::converter::cli {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void RecordStop(int signal) {
    // The first signal decides the exit status.
    if (gStopSignal == 0)
        gStopSignal = signal;
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = RecordStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a question waiting for input ends too
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
        // Started with hang-ups ignored (nohup): the run outlives the
        // terminal, so a hang-up stays ignored.
        struct sigaction inherited {};
        if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &inherited) == 0 &&
            inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

std::string MessageLine(const shell::Message& message) {
    std::string_view text = message.text;
    // The window form puts the path above the text; one line says "FILE: TEXT".
    const std::string head = message.file + "\n\n";
    if (!message.file.empty() && text.substr(0, head.size()) == head)
        text.remove_prefix(head.size());
    // Paragraphs become one line.
    std::string line = message.file.empty() ? std::string() : message.file + ": ";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            line += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\n') {
            line += ' ';
            ++i;
        } else {
            line += ' ';
        }
    }
    // File names in the message are shown, never obeyed by the terminal.
    return morvane::unicode::TerminalText(line);
}

CliUser::CliUser(bool assumeYes, int32_t launchChoice, bool verbose)
    : assumeYes_(assumeYes), launchChoice_(launchChoice),
      interactive_(isatty(STDIN_FILENO) && isatty(STDERR_FILENO)),
      display_(stderr, isatty(STDERR_FILENO), verbose),
      progress_(*this, *this, kRunProgressTexts, "Ambrel") {}

void CliUser::ShowMessage(const shell::Message& message) {
    display_.BreakLine();
    if (message.Is(texts::kDvdCreated)) {
        std::printf("%s\n", MessageLine(message).c_str());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "ambrel-cli: %s\n", MessageLine(message).c_str());
}

bool CliUser::Ask(const shell::Message& question) {
    // Only the questions of the run are asked here; the offer to visit
    // another program's page after refused files is a window's business.
    if (!question.Is(texts::kReplaceVideoTs) && !question.Is(texts::kNeedsDualLayer))
        return false;
    if (assumeYes_) {
        if (question.Is(texts::kNeedsDualLayer)) {
            display_.BreakLine();
            std::fprintf(stderr, "ambrel-cli: warning: %s (--yes: going on)\n",
                         MessageLine(question).c_str());
        }
        return true;
    }
    if (!interactive_ || StopSignal()) {
        refusedUnasked_ = true;
        return false;
    }
    display_.BreakLine();
    std::fprintf(stderr, "%s [y/N] ", MessageLine(question).c_str());
    std::fflush(stderr);
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, stdin)) {
        std::fputc('\n', stderr);
        return false;
    }
    return answer[0] == 'y' || answer[0] == 'Y';
}

bool CliUser::ChooseLaunch(int32_t& choice) {
    choice = launchChoice_;
    return !StopSignal();
}

bool CliUser::StopRequested() {
    return StopSignal() != 0;
}

void CliUser::ShowProgressWindow() {
    std::fprintf(stderr, "Creating the DVD in %s\n",
                 morvane::unicode::TerminalText(progress_.Folder()).c_str());
    display_.Start();
}

void CliUser::ShowPosition(int percent) {
    display_.Update(percent);
}

void CliUser::ShowRunning(bool running) {
    if (!running)
        display_.Finish();
}

} // namespace morvane::converter::cli
