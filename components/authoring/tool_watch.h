// The watch loop of an authoring tool run: polls the tool's output every
// 50 ms in chunks, turns its progress lines into percentages between 70 and
// 100, notices "ERR:" and lets the progress receiver cancel the run. While
// the tool is quiet the current percentage is reported again on every pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "components/authoring/progress_beat.h"

namespace morvane::authoring {

class ToolProcess;

struct WatchOutcome {
    bool ok = true;         // no "ERR:" seen
    bool cancelled = false; // a receiver answered -1
    std::string errorLine;  // the tool's first "ERR:" line seen, without "ERR:"
};

// What one examined chunk of output means.
struct ChunkVerdict {
    enum class Kind { Nothing, Error, Progress };
    Kind kind = Kind::Nothing;
    int16_t state = 0;
    std::string errorLine; // Kind::Error: the line's text after "ERR:"
};

// Only the first match counts, in the priority "ERR:", "STAT: VOBU",
// "STAT: fixing". VOBU lines give 70..90 and fixing lines 90..100 by the
// megabytes written against `totalMB` (70 or 90 when it is 0). A line whose
// numbers cannot be read gives Nothing.
ChunkVerdict ExamineChunk(std::string_view chunk, int32_t totalMB);

// Runs while the tool runs (running() = 1), then reads what is left once.
WatchOutcome WatchToolRun(ToolProcess& tool, int32_t totalMB, ProgressBeat& beat,
                          std::chrono::milliseconds period = std::chrono::milliseconds(50));

} // namespace morvane::authoring
