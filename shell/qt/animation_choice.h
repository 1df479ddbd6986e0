// Which animation the progress window plays: a random whole number from 0 to
// 99 picks one of four (below 40 the first, below 80 the second, below 90
// the third, else the fourth). A file of that name in the animation folder
// (<documents>/Morvane/FMovies/FMovieN.gif, kept current by the update check)
// is played when its first frame loads; otherwise the built-in one.
// No display is needed for any of this.
#pragma once

#include <QtCore/QString>

namespace morvane::shell::qt {

inline constexpr int kAnimationCount = 4;

// 1 .. 4 for RANDOM 0 .. 99 (a number below 0 counts as 0, above 99 as 99).
int AnimationNumber(int random);

// "FMovie1" .. "FMovie4".
QString AnimationName(int number);

// The documents folder + "/Morvane/FMovies/".
QString AnimationFolder();

// The built-in animation NUMBER (a resource path).
QString BuiltInAnimation(int number);

// FOLDER + "FMovieN.gif" when that file exists and its first frame loads,
// else the built-in animation. An empty FOLDER means the built-in one.
QString AnimationFile(int number, const QString& folder);

// A random whole number from 0 to 99.
int RandomPercent();

} // namespace morvane::shell::qt
