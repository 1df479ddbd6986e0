// The conversion of a build's titles into their movie files. Titles start in
// list order; with two or more cores, two convert at once while one
// conversion alone leaves a core of the machine idle (short clips, small
// sources; not while other work keeps the machine busy), or as the project's
// TitlesAtOnce setting fixes. At most two run at a time, so memory
// stays bounded.
//
// Progress is the share of the titles' seconds converted so far, spread over
// [start, start + range] with each title weighted by its length (equal
// weights when the lengths are unknown): one title at a time it rises through
// each title's own band in turn; with two at once it counts both. It never
// goes down. A stop answer (-1) stops every running conversion at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "components/authoring/interfaces.h"
#include "components/authoring/progress_beat.h"
#include "components/authoring/step_result.h"
#include "components/authoring/title_internal.h"

namespace morvane::authoring {

struct TitleJob {
    IVobrixTitleInternal* title = nullptr; // not owned; outlives the run
    double duration = 0.0;                 // seconds; 0 or less when unknown
    std::string output;                    // the movie file
    std::string source;                    // the title's video, for the words of a failure
};

class TitleConversions {
public:
    // `titlesAtOnce`: 0 decides by the cores' use, 1 or 2 fixes the number.
    TitleConversions(std::vector<TitleJob> jobs, TitleOutput output, int titlesAtOnce);

    // Converts every title; Done when all are, Stopped after a stop. Fails
    // at the first failure (the others are stopped), saying which title
    // could not be converted and why.
    StepResult Run(ProgressBeat& beat, double start, double range);

    // After Failed: the title that failed (index into the jobs) and how.
    size_t FailedIndex() const { return failedIndex_; }
    const TranscodeFailure& Failure() const { return failure_; }
    // The most conversions that ran at the same time in the last Run.
    int MostAtOnce() const { return mostAtOnce_; }

private:
    struct Running {
        size_t index;
        double processed = 0.0;
    };

    double Weight(size_t index) const;
    void StopAll(std::vector<Running>& running);

    std::vector<TitleJob> jobs_;
    TitleOutput output_;
    int titlesAtOnce_;
    double total_ = 0.0;
    size_t failedIndex_ = 0;
    TranscodeFailure failure_;
    int mostAtOnce_ = 0;
};

} // namespace morvane::authoring
