#include "components/videoconverter/timeline.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace morvane::videoconverter {
namespace {

constexpr int64_t kLongestHold = static_cast<int64_t>(kLongestHoldSeconds * AV_TIME_BASE);
// A stream may start this much later than the others (a broadcast joined
// while the sound was still missing); beyond it, its start is a jump too.
constexpr int64_t kLateStart = 60 * int64_t{AV_TIME_BASE};
// A restarting clock that goes back by more than this has jumped; less is
// the reordering of B-pictures or the interleaving of the streams.
constexpr int64_t kBackTolerance = AV_TIME_BASE;

} // namespace

TimelineMender::TimelineMender(int streams, bool clockMayRestart)
    : clocks_(static_cast<std::size_t>(std::max(1, streams))), clockMayRestart_(clockMayRestart) {}

void TimelineMender::Mend(AVPacket* packet, AVRational timeBase, int slot) {
    Clock& clock = clocks_.at(static_cast<std::size_t>(slot));
    const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (stamp != AV_NOPTS_VALUE) {
        const int64_t raw = av_rescale_q(stamp, timeBase, AV_TIME_BASE_Q);
        const int64_t at = raw + clock.shift;
        const int64_t allowance = clock.next == AV_NOPTS_VALUE ? kLateStart : kLongestHold;
        const bool ahead = front_ != AV_NOPTS_VALUE && at > front_ + allowance;
        const bool behind =
            clockMayRestart_ && clock.next != AV_NOPTS_VALUE && at < clock.next - kBackTolerance;
        if (ahead || behind) {
            // Where another stream already went across the same jump, this
            // one follows it, so the streams stay in step: by the same shift
            // where that fits, else to the same place.
            bool followed = false;
            const auto fits = [&](int64_t candidate) {
                return candidate <= front_ + kLongestHold &&
                       (clock.next == AV_NOPTS_VALUE || candidate >= clock.next - kBackTolerance);
            };
            for (const Clock& other : clocks_) {
                if (&other == &clock || other.next == AV_NOPTS_VALUE || other.shift == clock.shift)
                    continue;
                if (fits(raw + other.shift)) {
                    clock.shift = other.shift;
                    followed = true;
                    break;
                }
            }
            for (const Clock& other : clocks_) {
                if (followed || &other == &clock || other.landed == AV_NOPTS_VALUE)
                    continue;
                if (fits(other.landed)) {
                    clock.shift = other.landed - raw;
                    followed = true;
                }
            }
            if (!followed) {
                const int64_t target = clockMayRestart_
                                           ? (clock.next != AV_NOPTS_VALUE ? clock.next : front_)
                                           : front_ + kLongestHold;
                clock.shift = target - raw;
            }
            clock.landed = raw + clock.shift;
            mended_ = true;
        }
    }
    if (clock.shift != 0) {
        const int64_t shift = av_rescale_q(clock.shift, AV_TIME_BASE_Q, timeBase);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += shift;
    }
    // A packet that claims to last longer than a picture is ever held (an
    // MP4 sample stretched over a gap) has no length of its own: the gap
    // after it is closed like any other.
    if (packet->duration > 0 &&
        av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q) > kLongestHold) {
        packet->duration = 0;
        mended_ = true;
    }
    if (stamp == AV_NOPTS_VALUE)
        return;
    const int64_t mended = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const int64_t start = av_rescale_q(mended, timeBase, AV_TIME_BASE_Q);
    const int64_t duration =
        packet->duration > 0 ? av_rescale_q(packet->duration, timeBase, AV_TIME_BASE_Q) : 0;
    clock.next = start + duration;
    // With B-pictures the presentation time runs ahead of the decoding time.
    int64_t end = clock.next;
    if (packet->pts != AV_NOPTS_VALUE)
        end = std::max(end, av_rescale_q(packet->pts, timeBase, AV_TIME_BASE_Q) + duration);
    clock.end = clock.end == AV_NOPTS_VALUE ? end : std::max(clock.end, end);
    front_ = front_ == AV_NOPTS_VALUE ? clock.next : std::max(front_, clock.next);
}

int64_t TimelineMender::EndOf(int slot) const {
    return clocks_.at(static_cast<std::size_t>(slot)).end;
}

} // namespace morvane::videoconverter
