// Turns a disc title typed by the user into a volume label the image tool
// accepts: upper-case letters, digits and underscores, at most 32 bytes.
#pragma once

#include <string>
#include <string_view>

namespace morvane::burnengine {

inline constexpr size_t kMaxVolumeLabel = 32;
// The label of a disc whose title has nothing usable in it.
inline constexpr std::string_view kDefaultVolumeLabel = "DVD_VIDEO";

// Letters are upper-cased, digits and underscores kept; accented Latin
// letters become their base letters ("é" -> "E", "ß" -> "SS", "Œ" -> "OE")
// and combining accents are dropped; every run of other characters (blanks,
// punctuation, other scripts, bytes that are not UTF-8) becomes one
// underscore; underscores at either end are dropped; the result is cut to 32
// bytes. An empty result gives kDefaultVolumeLabel.
[[nodiscard]] std::string VolumeLabelFromTitle(std::string_view title);

// True when the label written for TITLE is not the title as typed (an empty
// title is not reported: the disc simply gets the default label).
[[nodiscard]] bool LabelDiffersFromTitle(std::string_view title);

} // namespace morvane::burnengine
