// The source's timeline as the converter lays it out. Where a source's
// timestamps jump ahead with nothing in between (a damaged or badly joined
// file that claims hours it does not hold), the jump is closed: the last
// picture stays on screen for at most kLongestHoldSeconds and everything
// after the jump moves up. Containers whose clock may restart (transport and
// program streams) go on seamlessly after a jump either way.
//
// The same rules decide the length the converter reports before converting
// and the length of what it writes.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/rational.h>
}

namespace morvane::videoconverter {

// The longest time a picture (or a stretch of silence) is held where the
// source's timeline has a gap in every stream.
inline constexpr double kLongestHoldSeconds = 3.0;

class TimelineMender {
public:
    // `streams`: the number of stream slots (0 = video, 1 = audio, ...);
    // `clockMayRestart`: the container's clock may jump at any point.
    TimelineMender(int streams, bool clockMayRestart);

    // Moves the packet's timestamps (in `timeBase`) onto the mended timeline.
    void Mend(AVPacket* packet, AVRational timeBase, int slot);

    // End of the latest packet of `slot` on the mended timeline, in
    // microseconds; AV_NOPTS_VALUE before its first packet.
    [[nodiscard]] int64_t EndOf(int slot) const;
    // True once a jump was closed.
    [[nodiscard]] bool Mended() const { return mended_; }

private:
    struct Clock {
        int64_t shift = 0;          // microseconds added to this stream's timestamps
        int64_t next = INT64_MIN;   // where its next packet is expected
        int64_t end = INT64_MIN;    // latest end seen
        int64_t landed = INT64_MIN; // where it went on after its latest jump
    };

    std::vector<Clock> clocks_;
    bool clockMayRestart_;
    int64_t front_ = INT64_MIN; // latest end over every stream
    bool mended_ = false;
};

} // namespace morvane::videoconverter
