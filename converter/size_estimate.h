// The estimate of the output size against the capacity of a DVD: the width
// of the filled part of the size bar and the size text.
//
// Scale: 285 pixels stand for 4.32 GB (4.32 x 1,048,576 KB), measured from
// the left edge of the filled part; a single-layer disc ends at 285 pixels,
// a dual-layer disc (7.9 GB) at 521.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::converter {

inline constexpr int kSizeBarFrameWidth = 592;            // the frame around the bar
inline constexpr int kSizeBarInitialWidth = 285;          // before the first estimate
inline constexpr const char* kSizeInitialText = "1,2 Gb"; // before the first estimate
inline constexpr double kSingleLayerKB = 4529848.32;      // 4.32 GB in KB
inline constexpr int kSingleLayerPixels = 285;
inline constexpr double kDualLayerKB = 7.9 * 1048576.0; // 7.9 GB in KB

// The filled width for `kb`: kb x 285 / 4,529,848.32 truncated, at most the
// frame's width less 2 (its border), never below 0.
int SizeBarWidth(int64_t kb, int frameWidth = kSizeBarFrameWidth);

// The filled part as a fraction of the whole bar (the frame's inner width,
// 590 pixels at the window's own size): 0 for nothing, 1 for a full bar.
// kSingleLayerFraction and kDualLayerFraction are where the marks sit.
double SizeBarFraction(int64_t kb);
inline constexpr int kSizeBarFullWidth = kSizeBarFrameWidth - 2;
inline constexpr double kSingleLayerFraction = 285.0 / kSizeBarFullWidth;
inline constexpr double kDualLayerFraction = 521.0 / kSizeBarFullWidth;

// How an estimate fits on a disc: on a single-layer DVD (up to
// kSingleLayerKB), only on a dual-layer DVD (up to kDualLayerKB), or on none.
enum class DiscFit { SingleLayer, DualLayerOnly, TooBig };
DiscFit FitOnDisc(int64_t kb, double singleLayerKB = kSingleLayerKB,
                  double dualLayerKB = kDualLayerKB);

// "N.NN Gb" when the size is above 1 GB (1,048,576 KB), otherwise
// "N.NN Mb"; written with the given decimal separator.
std::string SizeText(int64_t kb, char decimalSeparator = '.');

// Two decimals in fixed notation with the given separator (no grouping).
std::string FixedTwoDecimals(double value, char decimalSeparator);

// The user's decimal separator (the numeric settings of the user's locale).
char UserDecimalSeparator();

} // namespace morvane::converter
