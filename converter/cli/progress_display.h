// Progress of a build on the terminal: a bar with the percentage and the
// time left (shell::TimeLeft) when the stream is a terminal, otherwise one
// line per ten percent (for logs and pipes).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace morvane::converter::cli {

class ProgressDisplay {
public:
    // `verbose`: a line for every change of the percentage, with the seconds
    // since the start, instead of the bar or the ten-percent lines.
    ProgressDisplay(std::FILE* stream, bool terminal, bool verbose = false)
        : stream_(stream), terminal_(terminal && !verbose), verbose_(verbose) {}

    void Start();
    // Percentages that go back are ignored (the bar never shrinks).
    void Update(int percent);
    // Ends the bar's line.
    void Finish();
    // Ends the bar's line so another message can be printed; the bar is
    // drawn again on the next update.
    void BreakLine();

    // "[#####-----]  45%  1:23 left" for a given width of the bar.
    static std::string BarText(int percent, std::chrono::seconds left, bool leftKnown,
                               int width = 30);

private:
    std::FILE* stream_;
    bool terminal_;
    bool verbose_;
    bool active_ = false;
    bool midLine_ = false; // the cursor stands after a drawn bar
    int shown_ = -1;       // last percentage drawn
    int lastTenth_ = -1;   // last multiple of ten printed as a line
    std::chrono::steady_clock::time_point start_;
};

} // namespace morvane::converter::cli
