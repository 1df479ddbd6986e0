// Chapters at a fixed interval, so that long titles can be skipped through.
#pragma once

#include <vector>

#include "components/authoring/interfaces.h"

namespace morvane::converter {

// A DVD title holds at most 99 chapters.
inline constexpr int kMaxChapters = 99;

// No chapter mark stands within this many seconds of a title's end: a
// chapter that short is one a viewer can barely land on.
inline constexpr double kChapterEndMargin = 5.0;

// 0, N, 2N ... seconds for N = `everyMinutes` minutes, each at least
// kChapterEndMargin seconds before `duration`, at most 99 of them; just {0}
// for a title shorter than N.
std::vector<double> ChapterTimes(double duration, double everyMinutes);

// Adds chapters at ChapterTimes to every title of the project that has none
// yet. Returns the first failing status, or S_OK.
HRESULT AddChaptersEvery(IDVDCreater* project, double everyMinutes);

} // namespace morvane::converter
