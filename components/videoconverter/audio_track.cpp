/*
 * Turns decoded audio of any rate, sample format and layout into a 48 kHz AC-3 track. Push
 * resamples each frame through swr_, compares its timestamp with expected_ to fill gaps with
 * silence or drop overlaps, and queues the samples in fifo_. EncodeReady cuts encoder frames from
 * the FIFO, and SendFrame passes each encoded packet to sink_. Open must succeed before any Push.
 * Finish flushes the resampler, pads or cuts the track to its end sample, drains the FIFO and
 * flushes the encoder; laid_ counts the samples queued so far, and limit_ caps it.
 */
#include "components/videoconverter/audio_track.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace morvane::videoconverter {
namespace {

constexpr int kRate = 48000;
// Timestamps further than this from where the audio runs are a real gap or
// overlap; closer ones are jitter and are ignored.
constexpr int64_t kSyncTolerance = kRate / 40; // 25 ms
// Samples kept back from the encoder until the end of the track is known,
// so that sound running on after the last picture can still be cut there.
constexpr int kHoldBack = kRate * 3 / 4;

// An FFmpeg call's outcome: a failure naming `what` and FFmpeg's reason.
errors::Status Checked(int ret, const char* what) {
    if (ret < 0)
        return errors::Fail(std::string(what) + ": " + ErrorText(ret));
    return {};
}

// FFmpeg's own mix: centre and surrounds at -3 dB, the LFE left out.
constexpr double kMixLevel = 0.70710678118654752;
constexpr double kLfeMixLevel = 0.0;

// Where a channel is laid into another: `weights[out * inChannels + in]`.
std::vector<double> FfmpegMix(const AVChannelLayout& in, const AVChannelLayout& out) {
    // FFmpeg goes over a whole table of its largest channel count, whatever
    // the layouts (a smaller one is overrun): the weights are read out of one.
    constexpr int kTable = 64;
    if (in.nb_channels > kTable || out.nb_channels > kTable)
        return {};
    // Zero-filled, so pairs that FFmpeg leaves untouched read as weight 0.
    std::vector<double> table(static_cast<std::size_t>(kTable) * kTable, 0.0);
    // No normalisation here (the limit is far above any sum of weights).
    const int ret = swr_build_matrix2(&in, &out, kMixLevel, kMixLevel, kLfeMixLevel, 1e9, 1.0,
                                      table.data(), kTable, AV_MATRIX_ENCODING_NONE, nullptr);
    if (ret < 0)
        return {};
    std::vector<double> weights(static_cast<std::size_t>(in.nb_channels) * out.nb_channels);
    // Repacks rows of stride 64 into rows of stride inChannels. For stereo into mono, weights[0]
    // is left's share and weights[1] is right's.
    for (int o = 0; o < out.nb_channels; ++o)
        for (int i = 0; i < in.nb_channels; ++i)
            weights[static_cast<std::size_t>(o) * in.nb_channels + i] =
                table[static_cast<std::size_t>(o) * kTable + i];
    return weights;
}

} // namespace

// An empty result means FFmpeg's own matrix is kept; ConfigureResampler then sets no matrix.
std::vector<double> MixWeights(const AVChannelLayout& in, const AVChannelLayout& out) {
    std::vector<double> weights = FfmpegMix(in, out);
    if (weights.empty())
        return weights;
    // Only an output channel that adds several inputs can go beyond full
    // scale; a channel taken over as it is keeps its level.
    double loudest = 0.0;
    bool adds = false;
    for (int o = 0; o < out.nb_channels; ++o) {
        double sum = 0.0;
        int inputs = 0;
        for (int i = 0; i < in.nb_channels; ++i) {
            // The absolute value, so a negative weight still adds to the level.
            const double w = std::fabs(weights[static_cast<std::size_t>(o) * in.nb_channels + i]);
            sum += w;
            inputs += w > 0.0 ? 1 : 0;
        }
        loudest = std::max(loudest, sum);
        // A layout that only copies channels, such as mono into stereo, has one input per output
        // and is left as FFmpeg builds it.
        adds = adds || inputs > 1;
    }
    if (!adds || loudest <= kMixCeiling)
        return {};
    // Every weight scaled alike, so the balance of the channels is kept.
    for (double& w : weights)
        w *= kMixCeiling / loudest;
    return weights;
}

AudioTrack::AudioTrack(PacketSink sink)
    : sink_(std::move(sink)), frame_(AllocFrame()), packet_(AllocPacket()) {}

errors::Result<std::unique_ptr<AudioTrack>> AudioTrack::Open(const DvdFormat& format,
                                                             PacketSink sink) {
    // The constructor is private; frame_ and packet_ are allocated there, and the encoder only
    // here.
    std::unique_ptr<AudioTrack> track(new AudioTrack(std::move(sink)));
    if (errors::Status opened = track->OpenEncoder(format); !opened)
        return std::move(opened).Error();
    return track;
}

errors::Status AudioTrack::OpenEncoder(const DvdFormat& format) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AC3);
    if (!codec)
        return errors::Fail("this FFmpeg has no AC-3 encoder");
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_)
        throw std::bad_alloc();
    encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = kRate;
    encoder_->bit_rate = format.audioBitrate;
    encoder_->time_base = {1, kRate};
    // Channel counts other than 1 and 6, for example 4, are encoded as stereo.
    if (format.channels == 1)
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    else if (format.channels == 6)
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_5POINT1;
    else
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    if (errors::Status opened =
            Checked(avcodec_open2(encoder_.get(), codec, nullptr), "cannot open the AC-3 encoder");
        !opened)
        return opened;
    // Room for four frames at the start; av_audio_fifo_write grows the buffer when more is queued.
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, encoder_->ch_layout.nb_channels,
                                    encoder_->frame_size * 4));
    if (!fifo_)
        throw std::bad_alloc();
    return {};
}

// Called for every decoded frame; it rebuilds swr_ only when the source rate, sample format or
// layout differs from the last one.
errors::Status AudioTrack::ConfigureResampler(const AVFrame* decoded) {
    AVChannelLayout layout{};
    // Channels without a known place (or in an order of their own) are
    // taken as FFmpeg's usual layout of that many channels.
    if (decoded->ch_layout.order != AV_CHANNEL_ORDER_NATIVE || decoded->ch_layout.nb_channels == 0)
        av_channel_layout_default(&layout, std::max(1, decoded->ch_layout.nb_channels));
    else if (errors::Status copied = Checked(av_channel_layout_copy(&layout, &decoded->ch_layout),
                                             "bad channel layout");
             !copied)
        return copied;

    const bool same = swr_ && inRate_ == decoded->sample_rate && inFormat_ == decoded->format &&
                      av_channel_layout_compare(&layout, &inLayout_) == 0;
    if (same) {
        // layout is owned by this function on every path until it is handed to inLayout_, so each
        // exit frees it.
        av_channel_layout_uninit(&layout);
        return {};
    }
    // A change of source format: what the old resampler still holds is
    // lost (a few samples), the timeline is kept by the timestamps.
    SwrContext* swr = nullptr;
    const int ret = swr_alloc_set_opts2(&swr, &encoder_->ch_layout, AV_SAMPLE_FMT_FLTP, kRate,
                                        &layout, static_cast<AVSampleFormat>(decoded->format),
                                        decoded->sample_rate, 0, nullptr);
    // Owned at once, so the context is freed on any early return below, even when setting the
    // options failed.
    SwrPtr owned(swr);
    if (ret < 0) {
        av_channel_layout_uninit(&layout);
        return Checked(ret, "cannot set up the audio resampler");
    }
    // A mix of several channels into one is scaled down so that it cannot
    // clip; FFmpeg's own mix into floating point is not.
    const std::vector<double> weights = MixWeights(layout, encoder_->ch_layout);
    if (!weights.empty()) {
        const int set = swr_set_matrix(owned.get(), weights.data(), layout.nb_channels);
        if (set < 0) {
            av_channel_layout_uninit(&layout);
            return Checked(set, "cannot set up the audio mix");
        }
    }
    const int init = swr_init(owned.get());
    if (init < 0) {
        av_channel_layout_uninit(&layout);
        return Checked(init, "cannot set up the audio resampler");
    }
    // Only after every step succeeds are the old resampler and inLayout_ replaced; inLayout_ now
    // owns the copy.
    swr_ = std::move(owned);
    av_channel_layout_uninit(&inLayout_);
    inLayout_ = layout;
    inRate_ = decoded->sample_rate;
    inFormat_ = decoded->format;
    return {};
}

errors::Status AudioTrack::Push(const AVFrame* decoded, int64_t start) {
    // Empty or rateless frames are ignored and do not move expected_.
    if (decoded->nb_samples <= 0 || decoded->sample_rate <= 0)
        return {};
    if (errors::Status configured = ConfigureResampler(decoded); !configured)
        return configured;
    if (start != AV_NOPTS_VALUE) {
        // Both values are 48 kHz samples. With expected_ at 96000, a start of 97500 adds 1500
        // samples of silence, 95000 is jitter and changes nothing, and 94000 drops the next 2000
        // samples.
        const int64_t drift = start - expected_;
        if (drift > kSyncTolerance) {
            if (errors::Status filled = AppendSilence(drift); !filled)
                return filled;
            expected_ = start;
        } else if (drift < -kSyncTolerance) {
            toDrop_ += -drift;
            expected_ = start;
        }
    }
    // Advances by the frame's length at 48 kHz; av_rescale rounds, so 1024 samples at 44100 Hz
    // count as 1115.
    expected_ += av_rescale(decoded->nb_samples, kRate, decoded->sample_rate);

    const int capacity = swr_get_out_samples(swr_.get(), decoded->nb_samples);
    if (errors::Status sized = Checked(capacity, "audio resampling failed"); !sized)
        return sized;
    uint8_t** out = nullptr;
    if (errors::Status allocated = Checked(
            av_samples_alloc_array_and_samples(&out, nullptr, encoder_->ch_layout.nb_channels,
                                               capacity, AV_SAMPLE_FMT_FLTP, 0),
            "out of memory for audio");
        !allocated)
        return allocated;
    // Frees both the sample buffer and the pointer array on every return below.
    struct Release {
        uint8_t** p;
        ~Release() {
            av_freep(&p[0]);
            av_freep(&p);
        }
    } release{out};
    const int got =
        swr_convert(swr_.get(), out, capacity, const_cast<const uint8_t**>(decoded->extended_data),
                    decoded->nb_samples);
    if (errors::Status converted = Checked(got, "audio resampling failed"); !converted)
        return converted;
    Append(out, got);
    // Not a flush: the last kHoldBack samples stay queued so that Finish can still cut them.
    return EncodeReady(false);
}

void AudioTrack::Append(uint8_t** data, int samples) {
    int offset = 0;
    // The overlap is taken from the start of this batch; whatever is left of toDrop_ carries over
    // to the next batch.
    if (toDrop_ > 0) {
        const int drop = static_cast<int>(std::min<int64_t>(toDrop_, samples));
        toDrop_ -= drop;
        offset = drop;
    }
    int64_t count = samples - offset;
    // Nothing beyond limit_ is ever queued.
    count = std::min(count, limit_ - laid_);
    if (count <= 0)
        return;
    const int channels = encoder_->ch_layout.nb_channels;
    std::vector<void*> planes(channels);
    for (int c = 0; c < channels; ++c)
        planes[c] = reinterpret_cast<float*>(data[c]) + offset;
    // A short write only happens when memory runs out, so it is reported as bad_alloc.
    if (av_audio_fifo_write(fifo_.get(), planes.data(), static_cast<int>(count)) < count)
        throw std::bad_alloc();
    laid_ += count;
}

errors::Status AudioTrack::AppendSilence(int64_t samples) {
    samples = std::min(samples, limit_ - laid_);
    if (samples <= 0)
        return {};
    const int channels = encoder_->ch_layout.nb_channels;
    const int chunk = 4096;
    std::vector<float> zeros(chunk, 0.0f);
    // Every channel plane points at the same zero buffer, which is only read from.
    std::vector<void*> planes(channels, zeros.data());
    while (samples > 0) {
        // stop_ is checked between chunks, so a long gap can be abandoned; that returns success
        // with the gap partly filled.
        if (stop_ && stop_->load())
            return {};
        const int n = static_cast<int>(std::min<int64_t>(samples, chunk));
        if (av_audio_fifo_write(fifo_.get(), planes.data(), n) < n)
            throw std::bad_alloc();
        laid_ += n;
        samples -= n;
        // Encoding after each chunk keeps a long gap from piling up in the FIFO.
        if (errors::Status encoded = EncodeReady(false); !encoded)
            return encoded;
    }
    return {};
}

errors::Status AudioTrack::FillSilenceUntil(int64_t sample) {
    if (sample <= laid_)
        return {};
    errors::Status filled = AppendSilence(sample - laid_);
    // Moves expected_ up to the filled point, so the next Push does not see this silence as a gap
    // and add it again.
    expected_ = std::max(expected_, laid_);
    return filled;
}

errors::Status AudioTrack::EncodeReady(bool flush) {
    const int frameSize = encoder_->frame_size;
    const int keep = flush ? 0 : kHoldBack;
    // Without flush, a frame is cut only while more than frameSize + 36000 samples wait. With
    // flush, everything drains, and the last short frame is padded with silence.
    while (av_audio_fifo_size(fifo_.get()) >= frameSize + keep ||
           (flush && av_audio_fifo_size(fifo_.get()) > 0)) {
        // frame_ is reused for every frame; unref drops the buffer the previous frame was given,
        // and av_frame_get_buffer allocates a fresh one.
        av_frame_unref(frame_.get());
        frame_->nb_samples = frameSize;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = kRate;
        if (errors::Status laid = Checked(
                av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout), "audio layout");
            !laid)
            return laid;
        if (errors::Status allocated =
                Checked(av_frame_get_buffer(frame_.get(), 0), "out of memory for audio");
            !allocated)
            return allocated;
        const int available = av_audio_fifo_size(fifo_.get());
        const int n = std::min(available, frameSize);
        if (errors::Status read =
                Checked(av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), n),
                        "audio FIFO");
            !read)
            return read;
        if (n < frameSize)
            av_samples_set_silence(frame_->extended_data, n, frameSize - n,
                                   encoder_->ch_layout.nb_channels, AV_SAMPLE_FMT_FLTP);
        // pts counts samples in the 1/48000 time base; with a frame size of 1536, the third frame
        // gets 3072.
        frame_->pts = encoded_;
        encoded_ += frameSize;
        if (errors::Status sent = SendFrame(frame_.get()); !sent)
            return sent;
    }
    return {};
}

errors::Status AudioTrack::SendFrame(const AVFrame* frame) {
    if (errors::Status sent =
            Checked(avcodec_send_frame(encoder_.get(), frame), "AC-3 encoding failed");
        !sent)
        return sent;
    for (;;) {
        const int ret = avcodec_receive_packet(encoder_.get(), packet_.get());
        // EAGAIN means the encoder wants more input, and EOF comes after the flush; both end this
        // round without error.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (errors::Status coded = Checked(ret, "AC-3 encoding failed"); !coded)
            return coded;
        // Each packet goes out in a packet of its own for the sink to own, while packet_ is reused
        // for receiving.
        PacketPtr out = AllocPacket();
        av_packet_move_ref(out.get(), packet_.get());
        sink_(std::move(out));
    }
}

errors::Status AudioTrack::Finish(int64_t endSample) {
    // The end can only move earlier than an existing limit, never later.
    endSample = std::min(endSample, limit_);
    if (swr_) {
        // What the resampler still holds belongs to the end of the source.
        const int capacity = swr_get_out_samples(swr_.get(), 0);
        if (capacity > 0) {
            uint8_t** out = nullptr;
            if (errors::Status allocated =
                    Checked(av_samples_alloc_array_and_samples(&out, nullptr,
                                                               encoder_->ch_layout.nb_channels,
                                                               capacity, AV_SAMPLE_FMT_FLTP, 0),
                            "out of memory for audio");
                !allocated)
                return allocated;
            // A null input makes swr_convert hand out what it still holds.
            const int got = swr_convert(swr_.get(), out, capacity, nullptr, 0);
            if (got > 0)
                Append(out, got);
            av_freep(&out[0]);
            av_freep(&out);
        }
    }
    // Set only after the resampler flush, so flushed samples are queued under the old limit and
    // any excess is cut below.
    limit_ = endSample;
    if (laid_ < endSample) {
        if (errors::Status filled = AppendSilence(endSample - laid_); !filled)
            return filled;
    }
    if (laid_ > endSample) {
        // Only samples still in the FIFO can be cut.
        const int64_t excess =
            std::min<int64_t>(laid_ - endSample, av_audio_fifo_size(fifo_.get()));
        const int keep = av_audio_fifo_size(fifo_.get()) - static_cast<int>(excess);
        // av_audio_fifo has no truncate: drain it into a frame-sized rebuild.
        AudioFifoPtr trimmed(av_audio_fifo_alloc(
            AV_SAMPLE_FMT_FLTP, encoder_->ch_layout.nb_channels, std::max(1, keep)));
        if (!trimmed)
            throw std::bad_alloc();
        if (keep > 0) {
            uint8_t** tmp = nullptr;
            if (errors::Status allocated =
                    Checked(av_samples_alloc_array_and_samples(&tmp, nullptr,
                                                               encoder_->ch_layout.nb_channels,
                                                               keep, AV_SAMPLE_FMT_FLTP, 0),
                            "out of memory for audio");
                !allocated)
                return allocated;
            av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(tmp), keep);
            av_audio_fifo_write(trimmed.get(), reinterpret_cast<void**>(tmp), keep);
            av_freep(&tmp[0]);
            av_freep(&tmp);
        }
        // The old FIFO is freed here; its last excess samples go with it.
        fifo_ = std::move(trimmed);
        laid_ -= excess;
    }
    if (errors::Status encoded = EncodeReady(true); !encoded)
        return encoded;
    // A null frame flushes the encoder, and its last packets reach the sink.
    return SendFrame(nullptr);
}

} // namespace morvane::videoconverter
