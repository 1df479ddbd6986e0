// The AC-3 track of the output: decoded source audio resampled to 48 kHz,
// mixed into the output channels (a mix never reaches full scale) and laid
// on the output timeline by its timestamps (gaps filled with silence,
// overlaps dropped), then encoded.
// Without source audio the track is silence of the same length.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/videoconverter/dvd_format.h"
#include "platform/errors/result.h"
#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

// The loudest a mix of several channels into one can be: -1 dBFS, so that
// the AC-3 coding of a full-scale mix does not reach full scale either.
inline constexpr double kMixCeiling = 0.89125093813374556;

// The weights that mix `in` into `out` (`[o * in.nb_channels + i]`: input
// channel i in output channel o) where FFmpeg's own mix could clip: its
// weights scaled so that no output channel sums beyond kMixCeiling. Empty
// where FFmpeg's own mix is kept: channels passed through or spread out,
// mixes that cannot clip, layouts FFmpeg cannot mix.
[[nodiscard]] std::vector<double> MixWeights(const AVChannelLayout& in, const AVChannelLayout& out);

class AudioTrack {
public:
    using PacketSink = std::function<void(PacketPtr)>;

    // A track with its AC-3 encoder open; encoded packets (time base
    // 1/48000) go to `sink`.
    [[nodiscard]] static errors::Result<std::unique_ptr<AudioTrack>> Open(const DvdFormat& format,
                                                                          PacketSink sink);
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;
    ~AudioTrack() { av_channel_layout_uninit(&inLayout_); }

    [[nodiscard]] const AVCodecContext* Encoder() const { return encoder_.get(); }

    // Nothing is laid beyond this many samples (the end of a chosen span).
    void SetLimit(int64_t samples) { limit_ = samples; }
    // Once `stop` is set, long stretches of silence are no longer laid.
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

    // A decoded source frame whose first sample belongs at `start` (in
    // samples at 48 kHz on the output timeline; AV_NOPTS_VALUE: right after
    // the previous frame).
    [[nodiscard]] errors::Status Push(const AVFrame* decoded, int64_t start);

    // Silence up to `sample` where the track is shorter.
    [[nodiscard]] errors::Status FillSilenceUntil(int64_t sample);

    // Samples laid on the timeline so far.
    [[nodiscard]] int64_t Position() const { return laid_; }

    // Ends the track at `endSample` (padding with silence, or cutting what
    // runs on by less than the last 0.75 s) and flushes the encoder. The
    // last AC-3 frame is completed with silence.
    [[nodiscard]] errors::Status Finish(int64_t endSample);

private:
    explicit AudioTrack(PacketSink sink);
    [[nodiscard]] errors::Status OpenEncoder(const DvdFormat& format);
    [[nodiscard]] errors::Status ConfigureResampler(const AVFrame* decoded);
    void Append(uint8_t** data, int samples);
    [[nodiscard]] errors::Status AppendSilence(int64_t samples);
    [[nodiscard]] errors::Status EncodeReady(bool flush);
    [[nodiscard]] errors::Status SendFrame(const AVFrame* frame);

    CodecContextPtr encoder_;
    PacketSink sink_;
    SwrPtr swr_;
    AudioFifoPtr fifo_;
    FramePtr frame_;
    PacketPtr packet_;

    // What the resampler is configured for.
    AVChannelLayout inLayout_{};
    int inRate_ = 0;
    int inFormat_ = -1;

    int64_t expected_ = 0; // where the next source sample belongs (output samples)
    int64_t laid_ = 0;     // samples put on the timeline (encoded or waiting in the FIFO)
    int64_t toDrop_ = 0;   // resampled samples still to discard (overlap)
    int64_t encoded_ = 0;  // samples handed to the encoder
    int64_t limit_ = INT64_MAX;
    const std::atomic<bool>* stop_ = nullptr;
};

} // namespace morvane::videoconverter
