// Turns a disc title typed by the user into a volume label the image tool
// accepts: upper-case letters, digits and underscores, at most 32 bytes.
#pragma once

#include <string>
#include <string_view>

namespace morvane::burnengine {

inline constexpr size_t kMaxVolumeLabel = 32;
// The label of a disc whose title has nothing usable in it.
inline constexpr std::string_view kDefaultVolumeLabel = "DVD_VIDEO";

// Letters are upper-cased, digits and underscores kept; every run of other
// characters (blanks, punctuation, any non-ASCII character) becomes one
// underscore; underscores at either end are dropped; the result is cut to
// 32 bytes. An empty result gives kDefaultVolumeLabel.
[[nodiscard]] std::string VolumeLabelFromTitle(std::string_view title);

} // namespace morvane::burnengine
