// Chapters at a fixed interval, so that long titles can be skipped through.
#pragma once

#include <vector>

#include "authoring/interfaces.h"

namespace morvane::converter {

// A DVD title holds at most 99 chapters.
inline constexpr int kMaxChapters = 99;

// 0, N, 2N ... seconds for N = `everyMinutes` minutes, below `duration`
// seconds, at most 99 of them; just {0} for a title shorter than N.
std::vector<double> ChapterTimes(double duration, double everyMinutes);

// Adds chapters at ChapterTimes to every title of the project that has none
// yet. Returns the first failing status, or S_OK.
HRESULT AddChaptersEvery(IDVDCreater* project, double everyMinutes);

} // namespace morvane::converter
