/*
 * NaturalCompare walks both names in step, comparing letters folded to ASCII lowercase and runs of
 * digits by value. NaturalLess breaks its ties by plain byte order, and SortNaturally uses it in a
 * stable sort.
 */
#include "converter/natural_order.h"

#include <algorithm>

namespace morvane::converter {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    // Only ASCII letters are folded; any other byte compares as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares two names naturally: <0, 0 or >0.
int NaturalCompare(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Runs of digits by value: without leading zeros the longer run
            // is the larger number; runs of one length compare digit by digit.
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // Leading zeros are skipped but the run's last digit is kept, so "000" becomes "0",
            // not empty.
            while (i + 1 < endA && a[i] == '0')
                ++i;
            while (j + 1 < endB && b[j] == '0')
                ++j;
            const std::string_view runA = a.substr(i, endA - i);
            const std::string_view runB = b.substr(j, endB - j);
            // Example: for "part2" against "part10", the runs "2" and "10" differ in length, so
            // "part2" comes first.
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that runs out first is a prefix in this order and comes first: "part" before "part1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    if (const int order = NaturalCompare(a, b); order != 0)
        return order < 0;
    // Example: "part07" and "part7" are equal naturally; their bytes put "part07" first because
    // '0' is less than '7'.
    return a < b;
}

void SortNaturally(std::vector<std::string>& files) {
    std::stable_sort(files.begin(), files.end(),
                     [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}

} // namespace morvane::converter
