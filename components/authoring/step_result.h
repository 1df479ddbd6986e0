// How one step of a build ends: it ran to its end, it ended early because a
// receiver of the progress asked to stop, or it failed with the cause in
// words for the user (an errors::Failure).
//
//     StepResult converted = conversions.Run(beat, 0.0, 70.0);
//     if (!converted)
//         return converted.Error();   // the cause, for the user
//     if (*converted == StepEnd::Stopped)
//         ...                         // take back what was written
#pragma once

#include "platform/errors/result.h"

namespace morvane::authoring {

enum class StepEnd { Done, Stopped };

using StepResult = errors::Result<StepEnd>;

// Whether the step ended early because a stop was asked for.
inline bool Stopped(const StepResult& result) {
    return result.Ok() && *result == StepEnd::Stopped;
}

} // namespace morvane::authoring
