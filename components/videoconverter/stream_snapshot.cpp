/*
 * Records what probing found about a file's streams (each stream's codec parameters, time base,
 * rates, aspect, start, duration and frame count, plus the file's start, length and bit rate) and
 * writes it back into a later opening of the same file. Take copies everything out of a probed
 * context. ApplyTo first checks every stream's kind, codec and time base against the record, and
 * only then overwrites, so a mismatch leaves the context as it was.
 */
#include "components/videoconverter/stream_snapshot.h"

namespace morvane::videoconverter {

std::shared_ptr<const StreamSnapshot> StreamSnapshot::Take(const AVFormatContext* input) {
    // Without a header that lists the streams there is no fixed set to record, so null is
    // returned, as for a failed allocation.
    if (input->ctx_flags & AVFMTCTX_NOHEADER)
        return nullptr;
    auto snapshot = std::make_shared<StreamSnapshot>();
    snapshot->start_ = input->start_time;
    snapshot->duration_ = input->duration;
    snapshot->bitRate_ = input->bit_rate;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        Stream s;
        // Each stream holds its own copy of the parameters, so the snapshot does not depend on the
        // context it came from. A failed allocation or copy gives up the whole snapshot rather
        // than keeping a partial one.
        s.parameters.reset(avcodec_parameters_alloc());
        if (!s.parameters || avcodec_parameters_copy(s.parameters.get(), st->codecpar) < 0)
            return nullptr;
        s.timeBase = st->time_base;
        s.averageRate = st->avg_frame_rate;
        s.realRate = st->r_frame_rate;
        s.sampleAspect = st->sample_aspect_ratio;
        s.start = st->start_time;
        s.duration = st->duration;
        s.frames = st->nb_frames;
        snapshot->streams_.push_back(std::move(s));
    }
    return snapshot;
}

bool StreamSnapshot::ApplyTo(AVFormatContext* input) const {
    // Streams are matched by position, so the counts must be equal; a container without a header
    // is refused, as in Take.
    if ((input->ctx_flags & AVFMTCTX_NOHEADER) || input->nb_streams != streams_.size())
        return false;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        const Stream& s = streams_[i];
        if (st->codecpar->codec_type != s.parameters->codec_type ||
            st->codecpar->codec_id != s.parameters->codec_id ||
            av_cmp_q(st->time_base, s.timeBase) != 0)
            return false;
    }
    // Writing starts only after every stream passed the check, so a file whose streams changed
    // keeps its own values. The time base is not copied because the check already proved it equal.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* st = input->streams[i];
        const Stream& s = streams_[i];
        if (avcodec_parameters_copy(st->codecpar, s.parameters.get()) < 0)
            return false;
        st->avg_frame_rate = s.averageRate;
        st->r_frame_rate = s.realRate;
        st->sample_aspect_ratio = s.sampleAspect;
        st->start_time = s.start;
        st->duration = s.duration;
        st->nb_frames = s.frames;
    }
    input->start_time = start_;
    input->duration = duration_;
    input->bit_rate = bitRate_;
    return true;
}

} // namespace morvane::videoconverter
