/*
 * Draws build progress in one of three modes chosen at construction. On a terminal it redraws a
 * bar with the time left; when verbose it prints a line per change of the percentage; otherwise it
 * prints a line per ten percent. Start resets the state and the clock, and Update draws only
 * forward moves while active. Finish or BreakLine end a pending bar line.
 */
#include "converter/cli/progress_display.h"

#include <algorithm>
#include <optional>

#include "shell/job_progress.h"

namespace morvane::converter::cli {

std::string ProgressDisplay::BarText(int percent, std::chrono::seconds left, bool leftKnown,
                                     int width) {
    percent = std::clamp(percent, 0, 100);
    // Rounds down: 45% of a 30-wide bar fills 13 cells and leaves 17 dashes.
    const int filled = percent * width / 100;
    std::string text = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '-') + "] ";
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    text += number;
    if (leftKnown) {
        const long long total = left.count();
        char time[48];
        // 83 seconds print as "1:23 left", and 3725 as "1:02:05 left".
        if (total >= 3600)
            std::snprintf(time, sizeof time, "  %lld:%02lld:%02lld left", total / 3600,
                          total / 60 % 60, total % 60);
        else
            std::snprintf(time, sizeof time, "  %lld:%02lld left", total / 60, total % 60);
        text += time;
    }
    return text;
}

void ProgressDisplay::Start() {
    active_ = true;
    shown_ = -1;
    lastTenth_ = -1;
    start_ = std::chrono::steady_clock::now();
    // Draws the 0% state at once; in line mode that prints "Progress: 0%".
    Update(0);
}

void ProgressDisplay::Update(int percent) {
    if (!active_)
        return;
    percent = std::clamp(percent, 0, 100);
    if (percent < shown_)
        return;
    if (verbose_) {
        if (percent != shown_) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
            std::fprintf(stream_, "Progress: %d%% at %.3f s\n", percent, elapsed.count());
        }
    } else if (terminal_) {
        // Each call redraws the line, even at an unchanged percentage, so the time left keeps
        // updating.
        const std::optional<std::chrono::seconds> left =
            shell::TimeLeft(std::chrono::steady_clock::now() - start_, percent);
        // Clear to the end of the line: the text may get shorter.
        std::fprintf(
            stream_, "\r%s\x1b[K",
            BarText(percent, left.value_or(std::chrono::seconds{0}), left.has_value()).c_str());
        midLine_ = true;
    } else {
        // Rounds down to a tenth: 47% prints "Progress: 40%" once, and later values from 40 to 49
        // print nothing.
        const int tenth = percent / 10 * 10;
        if (tenth > lastTenth_) {
            std::fprintf(stream_, "Progress: %d%%\n", tenth);
            lastTenth_ = tenth;
        }
    }
    shown_ = percent;
    std::fflush(stream_);
}

void ProgressDisplay::Finish() {
    BreakLine();
    active_ = false;
}

void ProgressDisplay::BreakLine() {
    if (midLine_)
        std::fputc('\n', stream_);
    midLine_ = false;
    std::fflush(stream_);
}

} // namespace morvane::converter::cli
