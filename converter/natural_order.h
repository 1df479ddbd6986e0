// The order in which files picked together are added: the natural order a
// person reads names in, so "part2" comes before "part10" and "Part3" sits
// between them (letters compared without regard to case, runs of digits by
// their value).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::converter {

// True when A comes before B in natural order. Names equal but for case or
// leading zeros are ordered by their bytes, so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

// Sorts FILES (paths picked together in one dialog) into natural order.
void SortNaturally(std::vector<std::string>& files);

} // namespace morvane::converter
