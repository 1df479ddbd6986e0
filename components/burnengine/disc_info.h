// What a device knows about the disc it holds, as of its last Refresh.
#pragma once

#include <string>

#include "components/burnengine/media.h"

namespace morvane::burnengine {

class DiscInfo {
public:
    enum Status : int { kBlank = 0, kHoldsData = 1 };

    DiscInfo() = default;
    DiscInfo(int mediaType, bool erasable, int status, std::string profileName = {})
        : mediaType_(mediaType), erasable_(erasable), status_(status),
          profileName_(std::move(profileName)) {}

    // Media code (0 = no disc); see media.h.
    int GetMediaType() const { return mediaType_; }
    bool IsDVDMediaType() const { return IsDvdMedia(mediaType_); }
    // The disc can be erased and written again.
    bool IsErasable() const { return erasable_; }
    // 0 = blank, anything else = holds data.
    int GetDiscStatus() const { return status_; }
    // The recorder's own name for the media, for diagnostics ("DVD+RW").
    const std::string& ProfileName() const { return profileName_; }

private:
    int mediaType_ = kMediaNone;
    bool erasable_ = false;
    int status_ = kBlank;
    std::string profileName_;
};

} // namespace morvane::burnengine
