/*
 * Builds the label byte by byte from the title, then trims and cuts it to length.
 */
#include "platform/burnengine/volume_label.h"

namespace morvane::burnengine {

namespace {

void TrimUnderscores(std::string& s) {
    while (!s.empty() && s.back() == '_')
        s.pop_back();
    size_t first = s.find_first_not_of('_');
    s.erase(0, first == std::string::npos ? s.size() : first);
}

} // namespace

std::string VolumeLabelFromTitle(std::string_view title) {
    std::string label;
    for (unsigned char c : title) {
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte of a character already replaced
        if (c >= 'a' && c <= 'z')
            label += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            label += static_cast<char>(c);
        else if (label.empty() || label.back() != '_')
            label += '_';
    }
    TrimUnderscores(label);
    if (label.size() > kMaxVolumeLabel) {
        label.resize(kMaxVolumeLabel);
        // A cut can end on an underscore, so the trim is repeated.
        TrimUnderscores(label);
    }
    if (label.empty())
        label = kDefaultVolumeLabel;
    return label;
}

} // namespace morvane::burnengine
