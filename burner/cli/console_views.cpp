#include "burner/cli/console_views.h"

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace morvane::burner::cli {

void ConsoleMainView::ShowMessage(const std::string& text, TMessageKind kind) {
    progress_.Finish();
    std::cerr << (kind == TMessageKind::Error ? "error: " : "") << text << "\n";
}

bool ConsoleMainView::AskYesNo(const std::string& text) {
    progress_.Finish();
    std::cerr << text << "\n";
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "No terminal to answer on: the answer is no (--yes answers yes).\n";
        return false;
    }
    std::cerr << "[y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

void ConsoleMainView::StartErasingCompleteTimer() {
    timer_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
}

bool ConsoleMainView::TimerDue() {
    if (!timer_ || std::chrono::steady_clock::now() < *timer_)
        return false;
    timer_.reset();
    return true;
}

int ConsoleOptionsView::SelectedRecorderIndex() const {
    if (selected_ < 0 || selected_ >= RecorderCount())
        return -1;
    return recorders_[static_cast<size_t>(selected_)].second;
}

void ConsoleProgress::ShowPosition(int percent) {
    // The bar falls back to 0 once a burn has completed: nothing to draw.
    if (percent == shown_ || (percent == 0 && shown_ == 100))
        return;
    bool terminal = ::isatty(STDERR_FILENO);
    // Without a terminal, one line per tenth keeps logs short.
    if (!terminal && shown_ >= 0 && percent / 10 == shown_ / 10 && percent != 100)
        return;
    shown_ = percent;
    constexpr int kWidth = 40;
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    std::fprintf(stderr, terminal ? "\r[%s] %3d%%" : "[%s] %3d%%\n", bar.c_str(), percent);
    std::fflush(stderr);
    drawn_ = terminal;
}

void ConsoleProgress::HideWindow() {
    Finish();
}

void ConsoleProgress::Finish() {
    if (drawn_)
        std::fputc('\n', stderr);
    drawn_ = false;
}

} // namespace morvane::burner::cli
