#include "converter/cli/cli_user.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace morvane::converter::cli {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void RecordStop(int signal) {
    gStopSignal = signal;
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = RecordStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a question waiting for input ends too
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

std::string MessageLine(const Message& message) {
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
    return line;
}

CliUser::CliUser(bool replaceVideoTs, int32_t launchChoice, bool verbose)
    : replaceVideoTs_(replaceVideoTs), launchChoice_(launchChoice),
      interactive_(isatty(STDIN_FILENO) && isatty(STDERR_FILENO)),
      progress_(stderr, isatty(STDERR_FILENO), verbose) {}

void CliUser::ShowMessage(const Message& message) {
    progress_.BreakLine();
    if (message.key == "IDS_6") {
        std::printf("%s\n", MessageLine(message).c_str());
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "ambrel-cli: %s\n", MessageLine(message).c_str());
}

bool CliUser::Ask(const Message& question) {
    // Only the VIDEO_TS question is asked here; the offer to visit another
    // program's page after refused files is a window's business.
    if (question.key != "IDS_10")
        return false;
    if (replaceVideoTs_)
        return true;
    if (!interactive_ || StopSignal()) {
        refusedUnasked_ = true;
        return false;
    }
    progress_.BreakLine();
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

void CliUser::RunStarted(const std::string& outputFolder) {
    std::fprintf(stderr, "Creating the DVD in %s\n", outputFolder.c_str());
    progress_.Start();
}

void CliUser::Progress(int percent) {
    progress_.Update(percent);
}

bool CliUser::StopRequested() {
    return StopSignal() != 0;
}

void CliUser::RunEnded(bool) {
    progress_.Finish();
}

} // namespace morvane::converter::cli
