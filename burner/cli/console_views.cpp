/*
 * Implements the terminal side of the burner: messages and questions go to standard error, answers
 * are read from standard input while an interrupt descriptor is watched, and a text progress bar
 * is drawn on standard error. ConsoleUser and the progress view share one output line. Before any
 * message or question is printed, Finish ends a bar line that a carriage return left open, so the
 * text starts on a line of its own. The hand-over timer only records a due time, and the command's
 * loop polls TimerDue to act on it.
 */
#include "burner/cli/console_views.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <poll.h>
#include <unistd.h>

#include "platform/unicode/utf8.h"

namespace morvane::burner::cli {

namespace {

// One line from standard input, given up when INTERRUPTFD becomes readable;
// nullopt at the end of input or on an interrupt.
std::optional<std::string> ReadAnswerLine(int interruptFd) {
    std::string line;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {interruptFd, POLLIN, 0}};
        // With a negative interrupt descriptor only standard input is polled; the timeout of -1
        // waits without limit.
        int n = ::poll(fds, interruptFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // The interrupt is checked before any read, so a stop wins even when a typed byte is also
        // waiting. Any poll error other than EINTR ends the question as no.
        if (n < 0 || (interruptFd >= 0 && (fds[1].revents & POLLIN)))
            return std::nullopt;
        char c;
        // One byte per read, so nothing past the newline is taken from standard input.
        ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes is end of input, and a partial line typed before it is dropped.
        if (got <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace

// Each piece between newlines is escaped on its own and the newline is put back between pieces.
// For example, "a\nb" becomes TerminalText("a") + '\n' + TerminalText("b"), and a trailing newline
// leaves an empty last piece.
std::string TerminalLines(const std::string& text) {
    std::string shown;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        shown += unicode::TerminalText(std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return shown;
        shown += '\n';
        start = end + 1;
    }
}

bool AskOnTerminal(const std::string& question, const TerminalAnswers& answers) {
    std::cerr << TerminalLines(question) << "\n";
    // --yes is checked before the terminal, so it works with redirected input too.
    if (answers.assumeYes) {
        std::cerr << "Yes (--yes).\n";
        return true;
    }
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "There is no terminal to answer on, so the answer is no."
                  << (answers.noTerminalHint.empty() ? "" : " " + answers.noTerminalHint) << "\n";
        return false;
    }
    std::cerr << "[y/N] " << std::flush;
    std::optional<std::string> answer = ReadAnswerLine(answers.interruptFd);
    if (!answer) {
        std::cerr << "\n";
        return false;
    }
    // Only these four exact answers mean yes; an empty line, "YES" or " y" is no.
    return *answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes";
}

void ConsoleUser::ShowMessage(const shell::Message& message) {
    progressView_.Finish();
    std::cerr << (message.kind == shell::MessageKind::Error ? "error: " : "")
              << TerminalLines(message.text) << "\n";
}

bool ConsoleUser::Ask(const shell::Message& question) {
    progressView_.Finish();
    return AskOnTerminal(question.text, answers_);
}

void ConsoleUser::ScheduleContinueAfterErase() {
    // The continuation is not run here; TimerDue reports it to the command's loop once 50 ms have
    // passed.
    timer_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
}

bool ConsoleUser::TimerDue() {
    if (!timer_ || std::chrono::steady_clock::now() < *timer_)
        return false;
    timer_.reset();
    return true;
}

int ConsoleOptionsView::SelectedRecorderIndex() const {
    // A position out of range, including the initial -1, means no choice. Otherwise the returned
    // value is the index stored with the recorder, not its position in the list.
    if (selected_ < 0 || selected_ >= RecorderCount())
        return -1;
    return recorders_[static_cast<size_t>(selected_)].second;
}

void ConsoleProgressView::ShowPosition(int percent) {
    // The bar falls back to 0 once a burn has completed: nothing to draw.
    if (percent == shown_ || (percent == 0 && shown_ == 100))
        return;
    // Whether standard error is a terminal is checked on each call, so the choice between the
    // redrawn bar and log lines follows the current output.
    bool terminal = ::isatty(STDERR_FILENO);
    // Without a terminal, one line per tenth keeps logs short.
    if (!terminal && shown_ >= 0 && percent / 10 == shown_ / 10 && percent != 100)
        return;
    shown_ = percent;
    constexpr int kWidth = 40;
    // Integer division: 37% fills 37*40/100 = 14 of the 40 characters, and 100% fills all 40.
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    // On a terminal, \r redraws the same line and drawn_ records that the line is left open. In a
    // log each update is a line of its own, so from 23% a step to 27% is skipped and 30% is
    // printed.
    std::fprintf(stderr, terminal ? "\r[%s] %3d%%" : "[%s] %3d%%\n", bar.c_str(), percent);
    std::fflush(stderr);
    drawn_ = terminal;
}

void ConsoleProgressView::HideProgressWindow() {
    Finish();
}

void ConsoleProgressView::Finish() {
    // Only an open terminal line needs ending, so repeated calls add no blank lines.
    if (drawn_)
        std::fputc('\n', stderr);
    drawn_ = false;
}

} // namespace morvane::burner::cli
