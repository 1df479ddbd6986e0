/*
 * Runs one conversion of a source file into a DVD program stream on a worker thread that the
 * constructor starts. Where the job allows it, a copy is tried first; otherwise, or when the copy
 * is declined, the source is decoded and encoded again. Encoding runs three stages on three
 * threads. The reader demuxes, mends timestamps, decodes pictures into the raw queue and feeds
 * decoded sound to the AC-3 track. The scaler passes raw pictures through the video filter into
 * the filtered queue, and the encoder encodes them, whole or in segments, interleaving them with
 * the AC-3 packets the track has collected. Output goes to a temporary file beside the target,
 * which is renamed to the target only when the run ends with no error and no stop request; the
 * owner's mutex guards the published pipeline, the temporary path and the final state.
 */
#include "components/videoconverter/conversion.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "components/videoconverter/audio_track.h"
#include "components/videoconverter/codec_setup.h"
#include "components/videoconverter/conversion_pipeline.h"
#include "components/videoconverter/file_io.h"
#include "components/videoconverter/segmented_encoder.h"
#include "components/videoconverter/source_probe.h"
#include "components/videoconverter/source_shape.h"
#include "components/videoconverter/timeline.h"
#include "components/videoconverter/video_filter.h"
#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;
namespace {

// This many video packets in a row that give no picture mean the stream
// cannot be decoded any further.
constexpr int kMaxUndecodablePackets = 200;
// Seconds added to twice the source's stated length to bound the output.
constexpr double kLengthMargin = 60.0;

// Makes an object that lives on a thread's stack reachable from other
// threads through `slot`, guarded by `mutex`, for as long as this lives.
template <typename T> class Published {
public:
    // The slot is set under the mutex, so a thread that reads it under the same mutex sees either
    // null or the whole object.
    Published(std::mutex& mutex, T*& slot, T* object) : mutex_(mutex), slot_(slot) {
        std::lock_guard lock(mutex_);
        slot_ = object;
    }
    // The slot is cleared under the mutex. A thread that found the object while holding the mutex
    // can therefore use it until it lets go, because this destructor waits for the lock.
    ~Published() {
        std::lock_guard lock(mutex_);
        slot_ = nullptr;
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

private:
    std::mutex& mutex_;
    // A reference to the caller's slot itself, so that clearing it is seen by every thread that
    // reads that slot.
    T*& slot_;
};

// Names the calling thread (and the threads it starts from now on, which
// inherit the name), so that the work of each stage can be told apart.
void NameThisThread(const char* name) {
    (void)pthread_setname_np(pthread_self(), name);
}

// Sound that goes on after the last picture for longer than this keeps the
// last picture on screen; a shorter tail (codec padding) is cut.
constexpr double kSoundTailKept = 0.5;

} // namespace

// Opens the source with the owner's stop flag, picks the video stream and at most one sound
// stream, and has the demuxer drop the packets of every other stream.
errors::Status Conversion::Pipeline::OpenSource() {
    if (errors::Status opened = Check(input.Open(job.source, &owner.cancel_, job.streams.get()),
                                      "cannot read " + job.source);
        !opened)
        return opened;
    // Two timelines: index 0 for video and 1 for sound, as ReadAll passes them. The flag says
    // whether the container format itself allows timestamp discontinuities.
    mender = TimelineMender(2, (input->iformat->flags & AVFMT_TS_DISCONT) != 0);
    videoIndex = PickVideoStream(input.get());
    if (videoIndex < 0)
        return errors::Fail(job.source + " has no video stream");
    audioIndex = PickAudioStream(input.get());
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex)
            input->streams[i]->discard = AVDISCARD_ALL;
    return {};
}

errors::Status Conversion::Pipeline::StartOutput() {
    // The muxer writes through the FileIo's I/O context instead of opening a file of its own. This
    // runs last in SetUp, once both output streams are described, because the header is written
    // from them.
    output->pb = file.Context();
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    Dictionary options;
    options.Set("muxrate", std::to_string(job.format.muxRate).c_str());
    // The program stream is packed in packets of 2048 bytes at the format's mux rate.
    options.Set("packetsize", "2048");
    return Check(avformat_write_header(output.get(), options.Out()), "cannot write " + job.output);
}

// Runs on the reader's thread before the other stages exist. It opens the source and decoders,
// fixes the origin that both streams are measured from, bounds the span, opens both encoders and
// writes the output header. A failure here ends the attempt before FilterAll and EncodeAll start.
errors::Status Conversion::Pipeline::SetUp() {
    if (errors::Status opened = OpenSource(); !opened)
        return opened;

    // Every picture is deblocked in full: skipping it on B-pictures costs
    // about 2 dB on grainy camera pictures.
    NameThisThread("pm-decode");
    // The decoder's frame threads start while this thread is named pm-decode, so they inherit that
    // name; the reader takes its own name back right after.
    errors::Result<CodecContextPtr> decoder =
        OpenDecoder(input->streams[videoIndex], VideoDecoderThreads());
    NameThisThread("pm-read");
    if (!decoder)
        return std::move(decoder).Error();
    videoDecoder = std::move(*decoder);
    if (audioIndex >= 0) {
        // Sound is decoded on a single thread.
        errors::Result<CodecContextPtr> sound = OpenDecoder(input->streams[audioIndex], 1);
        if (sound)
            audioDecoder = std::move(*sound);
        else
            audioIndex = -1; // an undecodable sound track becomes silence
    }

    const AVStream* vs = input->streams[videoIndex];
    const AVRational rate = av_guess_frame_rate(input.get(), const_cast<AVStream*>(vs), nullptr);
    // One picture's length in the stream's time base, for pictures without a duration. At
    // 30000/1001 fps and a time base of 1/90000 this is 1001 * 90000 / 30000 = 3003. With no
    // usable rate, 25 fps is assumed: 3600 ticks.
    defaultVideoDuration = rate.num > 0 && rate.den > 0
                               ? av_rescale_q(1, av_inv_q(rate), vs->time_base)
                               : av_rescale_q(1, {1, 25}, vs->time_base);
    // A time base too coarse for one picture would give 0. At least one tick keeps predicted
    // timestamps moving forward.
    if (defaultVideoDuration <= 0)
        defaultVideoDuration = 1;

    // Both streams are measured from the same instant: the start of the
    // source (or of the chosen span).
    const int64_t sourceStart = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    // In microseconds: a source starting at 1.2 s with a span from 0.5 s gives an origin of
    // 1700000.
    const int64_t origin = sourceStart + llround(job.start * AV_TIME_BASE);
    if (job.start > 0.0) {
        // Stream -1 takes the timestamp in microseconds. With INT64_MIN as the lower bound and the
        // origin as the upper bound, the seek lands at or before the origin, so no picture of the
        // span is skipped.
        const int ret = avformat_seek_file(input.get(), -1, INT64_MIN, origin, origin, 0);
        if (ret < 0)
            return errors::Fail("cannot seek to the start of the span: " + ErrorText(ret));
    }
    // The origin in each stream's own time base. Every timestamp is taken relative to it from here
    // on.
    videoOrigin = av_rescale_q(origin, AV_TIME_BASE_Q, vs->time_base);
    if (audioIndex >= 0)
        audioOrigin = av_rescale_q(origin, AV_TIME_BASE_Q, input->streams[audioIndex]->time_base);
    if (job.end > job.start) {
        // For a stated length of 100 s, the bound is 2 * 100 + 60 = 260 s.
        spanSeconds = job.end - job.start;
    } else if (job.expectedLength > 0.0) {
        // Timestamps that jump far beyond the stated length (a damaged
        // file) must not make the output run on for hours. The stated
        // length may be an estimate, so the bound is generous.
        spanSeconds = 2.0 * job.expectedLength + kLengthMargin;
    }

    // Output: encoders first, then the streams that describe them.
    AVFormatContext* out = nullptr;
    if (errors::Status muxer = Check(avformat_alloc_output_context2(&out, nullptr, "dvd", nullptr),
                                     "no DVD program stream muxer");
        !muxer)
        return muxer;
    output.reset(out);
    // The encoder's slice threads inherit the name pm-encode.
    NameThisThread("pm-encode");
    errors::Result<CodecContextPtr> encoder = OpenVideoEncoder(job.format);
    NameThisThread("pm-read");
    if (!encoder)
        return std::move(encoder).Error();
    videoEncoder = std::move(*encoder);
    errors::Result<std::unique_ptr<AudioTrack>> track =
        AudioTrack::Open(job.format, [this](PacketPtr packet) {
            std::lock_guard lock(audioMutex);
            audioPackets.push_back(std::move(packet));
        });
    if (!track)
        return std::move(track).Error();
    audio = std::move(*track);
    audio->SetStopFlag(&owner.cancel_);
    if (spanSeconds >= 0)
        audio->SetLimit(llround(spanSeconds * kAudioRate));

    // Video becomes output stream 0 and sound stream 1, in the order they are added.
    videoOut = avformat_new_stream(output.get(), nullptr);
    audioOut = avformat_new_stream(output.get(), nullptr);
    if (!videoOut || !audioOut)
        throw std::bad_alloc();
    if (errors::Status described =
            Check(avcodec_parameters_from_context(videoOut->codecpar, videoEncoder.get()),
                  "video stream");
        !described)
        return described;
    if (errors::Status described = Check(
            avcodec_parameters_from_context(audioOut->codecpar, audio->Encoder()), "audio stream");
        !described)
        return described;
    // Only requested time bases: the muxer may replace them when the header is written.
    // WritePacket rescales every packet for that reason.
    videoOut->time_base = videoEncoder->time_base;
    audioOut->time_base = audio->Encoder()->time_base;
    videoOut->sample_aspect_ratio = videoEncoder->sample_aspect_ratio;
    // The multiplexer sizes the decoder buffer it models from the encoder's
    // stated buffer (the DVD's 224 KiB video buffer).
    for (int i = 0; i < videoEncoder->nb_coded_side_data; ++i) {
        // Each side data entry is copied byte for byte into memory owned by the output stream; an
        // allocation failure is thrown like any other lack of memory.
        const AVPacketSideData& sd = videoEncoder->coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(videoOut, sd.type, sd.size);
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, sd.data, sd.size);
    }
    return StartOutput();
}

// The reader stage. It returns an error only for a failed read or decode. A stop returns success
// at once, without the end marker, so nothing after the stop counts as a finished source.
errors::Status Conversion::Pipeline::ReadAll() {
    PacketPtr packet = AllocPacket();
    FramePtr frame = AllocFrame();
    while (!Stopping()) {
        const int ret = av_read_frame(input.get(), packet.get());
        if (ret == AVERROR_EOF || ret == AVERROR_INVALIDDATA)
            break; // the end, or a file cut off in the middle: convert what is there
        // AVERROR_EXIT is what an interrupted read returns. A stop is not an error, so the attempt
        // ends without a message.
        if (ret == AVERROR_EXIT || Stopping())
            return {};
        if (errors::Status read = Check(ret, "reading the source failed"); !read)
            return read;
        // Timestamps are mended before decoding, so both decoders and everything after them see
        // the mended timeline.
        if (packet->stream_index == videoIndex || packet->stream_index == audioIndex)
            mender.Mend(packet.get(), input->streams[packet->stream_index]->time_base,
                        packet->stream_index == videoIndex ? 0 : 1);
        if (packet->stream_index == videoIndex) {
            if (errors::Status decoded = DecodeVideo(packet.get(), frame.get()); !decoded)
                return decoded;
        } else if (packet->stream_index == audioIndex) {
            if (errors::Status decoded = DecodeAudio(packet.get(), frame.get()); !decoded)
                return decoded;
        }
        av_packet_unref(packet.get());
        // Set once a picture starts at or after the span's end. The rest of the file is not read,
        // but both decoders are still drained below, and their late pictures are dropped the same
        // way.
        if (spanEnded)
            break;
    }
    if (Stopping())
        return {};
    // A null packet puts each decoder into draining mode, so the pictures and sound it still holds
    // come out.
    if (errors::Status decoded = DecodeVideo(nullptr, frame.get()); !decoded)
        return decoded;
    if (audioIndex >= 0) {
        if (errors::Status decoded = DecodeAudio(nullptr, frame.get()); !decoded)
            return decoded;
    }
    if (Stopping())
        return {};
    return EndOfSource();
}

// undecodable counts failed sends and failed receives in a row, and each picture resets it. After
// more than 200, the stream is given up. EAGAIN from sending is not counted, because it only means
// pictures are waiting, which the loop below takes.
errors::Status Conversion::Pipeline::DecodeVideo(const AVPacket* packet, AVFrame* frame) {
    int ret = avcodec_send_packet(videoDecoder.get(), packet);
    if (ret < 0 && ret != AVERROR_EOF && ret != AVERROR(EAGAIN))
        ++undecodable;
    for (;;) {
        ret = avcodec_receive_frame(videoDecoder.get(), frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            ++undecodable;
            continue;
        }
        undecodable = 0;
        // The frame is released on failure, so that it does not keep the decoder's buffers.
        if (errors::Status taken = TakePicture(frame); !taken) {
            av_frame_unref(frame);
            return taken;
        }
        if (Stopping())
            return {};
    }
    if (undecodable > kMaxUndecodablePackets)
        return errors::Fail("the video stream cannot be decoded any further");
    return {};
}

errors::Status Conversion::Pipeline::TakePicture(AVFrame* frame) {
    AVStream* st = input->streams[videoIndex];
    // A picture without a timestamp follows the one before it. With durations of 3003, a picture
    // after one at 6006 gets 9009; the very first one gets the origin.
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = nextVideoTs != AV_NOPTS_VALUE ? nextVideoTs : videoOrigin;
    const int64_t duration = frame->pkt_duration > 0 ? frame->pkt_duration : defaultVideoDuration;
    nextVideoTs = ts + duration;
    const int64_t rel = ts - videoOrigin;
    // With a 10 s span and a time base of 1/90000, a picture at a relative 900000 (10.0 s) already
    // lies beyond the span.
    if (spanSeconds >= 0 && rel * av_q2d(st->time_base) >= spanSeconds) {
        spanEnded = true;
        av_frame_unref(frame);
        return {};
    }
    // The end of the latest picture, relative to the origin in the stream's time base. Pictures
    // out of order cannot shorten it.
    videoEnd = std::max(videoEnd, rel + duration);
    ++picturesDecoded;

    // The AC-3 track keeps pace with the pictures where the source's sound is missing.
    const int64_t at = av_rescale_q(rel, st->time_base, {1, kAudioRate});
    if (audioIndex < 0) {
        if (errors::Status filled = audio->FillSilenceUntil(at); !filled)
            return filled;
    } else if (at - audio->Position() > kAudioLagLimit) {
        // Where sound lags the pictures by more than kAudioLagLimit samples, silence is laid only
        // up to kAudioLagFill short of the picture. Sound that still arrives for that last stretch
        // can then be placed.
        if (errors::Status filled = audio->FillSilenceUntil(at - kAudioLagFill); !filled)
            return filled;
    }

    FramePtr item = AllocFrame();
    // The reference moves into a new frame without copying the picture, leaving the decoder's
    // frame empty for the next one.
    av_frame_move_ref(item.get(), frame);
    item->pts = rel;
    item->sample_aspect_ratio = av_guess_sample_aspect_ratio(input.get(), st, item.get());
    (void)raw.Push(RawItem{std::move(item), 0});
    return {};
}

errors::Status Conversion::Pipeline::DecodeAudio(const AVPacket* packet, AVFrame* frame) {
    // A damaged sound packet is skipped; the gap it leaves is filled with silence.
    (void)avcodec_send_packet(audioDecoder.get(), packet);
    // Every frame the decoder has ready is taken, and the frame is released after each.
    while (avcodec_receive_frame(audioDecoder.get(), frame) == 0) {
        const errors::Status taken = TakeSound(frame);
        av_frame_unref(frame);
        if (!taken)
            return taken;
    }
    return {};
}

errors::Status Conversion::Pipeline::TakeSound(AVFrame* frame) {
    const AVStream* st = input->streams[audioIndex];
    const int64_t ts = frame->best_effort_timestamp;
    int64_t start = AV_NOPTS_VALUE;
    if (ts != AV_NOPTS_VALUE) {
        // With a time base of 1/90000, a frame 90000 ticks after the origin starts at sample
        // 48000. With 1024 samples at 48 kHz, its end is at about 1.021 s.
        start = av_rescale_q(ts - audioOrigin, st->time_base, {1, kAudioRate});
        const double end = (ts - audioOrigin) * av_q2d(st->time_base) +
                           static_cast<double>(frame->nb_samples) / std::max(1, frame->sample_rate);
        audioEndSeconds = std::max(audioEndSeconds, end);
    }
    // A frame without a timestamp goes in as AV_NOPTS_VALUE, which the track lays right after the
    // previous frame.
    return audio->Push(frame, start);
}

// Fixes the output's length in whole pictures, ends the sound on an AC-3 frame boundary, and sends
// the end marker down the raw queue.
errors::Status Conversion::Pipeline::EndOfSource() {
    if (picturesDecoded == 0)
        return errors::Fail("no picture of the video stream could be decoded");
    // The output lasts as long as the pictures; where the sound goes on
    // noticeably longer, the last picture is held until it ends.
    const AVRational tb = input->streams[videoIndex]->time_base;
    double end = videoEnd * av_q2d(tb);
    // With pictures ending at 10 s, sound ending at 10.4 s is cut and sound ending at 10.6 s keeps
    // the last picture on screen up to 10.6 s.
    if (audioEndSeconds > end + kSoundTailKept)
        end = audioEndSeconds;
    if (spanSeconds >= 0)
        end = std::min(end, spanSeconds);
    const AVRational rate{job.format.frameRate.num, job.format.frameRate.den};
    // At 25 fps, an end at 10.02 s gives llround(250.5) = 251 pictures. At least one picture is
    // always kept.
    const int64_t frames = std::max<int64_t>(1, llround(end * av_q2d(rate)));
    const AVRational frameTime = av_inv_q(rate);
    // The sound ends on the AC-3 frame boundary nearest to the last picture's end.
    const int64_t pictureEnd = av_rescale_q(frames, frameTime, {1, kAudioRate});
    const int64_t ac3Frame = audio->Encoder()->frame_size;
    // 251 pictures at 25 fps end at sample 481920, which is 313.75 AC-3 frames of 1536. Adding
    // half a frame and truncating gives 314 frames, so the sound ends at 482304.
    const int64_t soundEnd =
        std::max<int64_t>(1, (pictureEnd + ac3Frame / 2) / ac3Frame) * ac3Frame;
    if (errors::Status finished = audio->Finish(soundEnd); !finished)
        return finished;
    // The end in the source stream's time base, which is the time base the raw pictures'
    // timestamps use.
    const int64_t endPts = av_rescale_q(frames, frameTime, tb);
    (void)raw.Push(RawItem{nullptr, endPts, frames});
    // The marker is the last item, and closing the queue lets the scaler drain what is left.
    raw.Close();
    return {};
}

// The scaler stage. It runs each raw picture through the filter and hands every output picture to
// the encoder, up to the frame count given by the end marker.
errors::Status Conversion::Pipeline::FilterAll() {
    const AVStream* st = input->streams[videoIndex];
    VideoSourceFacts facts;
    facts.rotation = RotationOf(st);
    const AVRational rate = av_guess_frame_rate(input.get(), const_cast<AVStream*>(st), nullptr);
    facts.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    VideoFilter filter(job.format, st->time_base, facts, 1);
    FramePtr out = AllocFrame();
    // Holds a reference to the latest source picture, so that it can be passed once more at the
    // end.
    FramePtr last = AllocFrame(); // a reference to the latest source picture
    int64_t limit = INT64_MAX;    // output frames from here on are beyond the end
    auto drain = [&]() -> errors::Status {
        for (;;) {
            errors::Result<bool> pulled = filter.Pull(out.get());
            if (!pulled)
                return std::move(pulled).Error();
            if (!*pulled)
                return {};
            // Output timestamps count output pictures. With a limit of 251, pictures 0 to 250 are
            // kept and any later ones are dropped.
            if (out->pts >= limit) {
                av_frame_unref(out.get());
                continue;
            }
            FramePtr item = AllocFrame();
            av_frame_move_ref(item.get(), out.get());
            // Push fails only once the filtered queue is cancelled or closed. The stage then stops
            // without an error.
            if (!filtered.Push(std::move(item)))
                return {};
        }
    };
    // The frame goes through the filters, and what comes out onwards.
    auto pass = [&](AVFrame* frame) -> errors::Status {
        if (errors::Status pushed = filter.Push(frame); !pushed)
            return pushed;
        return drain();
    };
    while (auto item = raw.Pop()) {
        if (!item->frame) {
            if (!filter.Started())
                return errors::Fail("no picture of the video stream could be decoded");
            limit = item->frames;
            // The last picture is repeated up to the end, so the frame
            // count does not depend on how the rate filter treats the end.
            if (last->buf[0] && item->endPts > last->pts) {
                // The held reference is retimed to the end and passed again, so the last picture
                // also covers the time up to the end.
                last->pts = item->endPts;
                if (errors::Status passed = pass(last.get()); !passed)
                    return passed;
            }
            // The filter is closed one tick past the end, so the repeated picture at endPts lies
            // before the close.
            if (errors::Status closed = filter.Close(item->endPts + 1); !closed)
                return closed;
            if (errors::Status drained = drain(); !drained)
                return drained;
            break;
        }
        // The picture is referenced, not copied, before it goes into the filter.
        av_frame_unref(last.get());
        if (errors::Status kept =
                Check(av_frame_ref(last.get(), item->frame.get()), "out of memory for video");
            !kept)
            return kept;
        if (errors::Status passed = pass(item->frame.get()); !passed)
            return passed;
    }
    // Also reached when the raw queue stops giving items because it was cancelled. Closing here
    // ends the encoder's loop after it has taken what is queued.
    filtered.Close();
    return {};
}

// The encoder stage. With one worker, a single encoder with slice threads encodes everything.
// After each picture, the sound that has come in meanwhile is written, which keeps both streams
// interleaved as they arrive.
errors::Status Conversion::Pipeline::EncodeAll() {
    const int workers = VideoEncoderWorkers(job.format);
    if (workers > 1)
        return EncodeInSegments(workers);
    while (auto frame = filtered.Pop()) {
        if (errors::Status encoded = EncodePicture(frame->get()); !encoded)
            return encoded;
        if (errors::Status written = WriteAudioPackets(); !written)
            return written;
    }
    // On a stop, the encoder is not drained and nothing more is written.
    if (Stopping())
        return {};
    // A null frame drains the encoder, so its last packets are written.
    if (errors::Status encoded = EncodePicture(nullptr); !encoded)
        return encoded;
    return WriteAudioPackets();
}

errors::Status Conversion::Pipeline::EncodeInSegments(int workers) {
    const DvdFormat& f = job.format;
    SegmentedEncoder::Options options;
    // With a group of 15 pictures, a segment holds 120 pictures.
    options.segmentPictures = kGroupsPerSegment * f.gopSize;
    options.workers = workers;
    options.bufferBits = f.vbvBufferBits;
    options.maxRate = f.videoMaxRate;
    options.frameRate = static_cast<double>(f.frameRate.num) / f.frameRate.den;
    // Reported from the encoders' threads too: the caller may be waiting for
    // a segment while the encoders move on.
    options.progress = [this](int64_t upTo) { ReportProgress(upTo); };
    const AVRational tb = videoEncoder->time_base;
    // A packet that cannot be written stops the run (Check), and the
    // encoder with it; what it still hands out is not written.
    SegmentedEncoder encoder([&f](int64_t first) { return OpenVideoEncoder(f, first); },
                             [this, tb](AVPacket* packet) {
                                 if (!Stopping())
                                     (void)WritePacket(packet, tb, videoOut);
                             },
                             options);
    // Other threads can reach the encoder through segments while this function runs. Declared
    // after the encoder, it is cleared before the encoder is destroyed.
    const Published<SegmentedEncoder> published(segmentsMutex, segments, &encoder);
    // A stop that came before publishing could not reach the encoder, so it is checked again here.
    if (Stopping())
        return {};
    while (auto frame = filtered.Pop()) {
        PrepareForEncoder(frame->get());
        if (errors::Status pushed = encoder.Push(std::move(*frame)); !pushed)
            return pushed;
        if (errors::Status written = WriteAudioPackets(); !written)
            return written;
    }
    if (Stopping())
        return {};
    if (errors::Status finished = encoder.Finish(); !finished)
        return finished;
    // The sound that came in while the last segments were finished is written after them.
    if (errors::Status written = WriteAudioPackets(); !written)
        return written;
    if (encoder.BufferShortfalls() > 0)
        av_log(nullptr, AV_LOG_WARNING,
               "%s: %lld pictures larger than what the decoder's buffer held for them\n",
               job.output.c_str(), static_cast<long long>(encoder.BufferShortfalls()));
    return {};
}

// The encoder chooses each picture's type, and every picture has the DVD's pixel shape.
void Conversion::Pipeline::PrepareForEncoder(AVFrame* frame) const {
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    frame->sample_aspect_ratio = videoEncoder->sample_aspect_ratio;
}

// A picture with pts 99 at a time base of 1/25 counts as 4 s done. The figure is capped at the
// stated length.
void Conversion::Pipeline::ReportProgress(int64_t pts) {
    double done = static_cast<double>(pts + 1) * av_q2d(videoEncoder->time_base);
    if (job.expectedLength > 0.0)
        done = std::min(done, job.expectedLength);
    // Several threads report; the figure only grows.
    double seen = owner.processed_.load();
    // On failure, compare_exchange_weak loads the current figure into seen. The loop ends once
    // this figure is stored or a larger one is already there.
    while (done > seen && !owner.processed_.compare_exchange_weak(seen, done)) {
    }
}

// A null frame drains the encoder. Each packet is written as soon as the encoder gives it out, and
// progress counts only pictures actually sent.
errors::Status Conversion::Pipeline::EncodePicture(AVFrame* frame) {
    if (frame)
        PrepareForEncoder(frame);
    if (errors::Status sent =
            Check(avcodec_send_frame(videoEncoder.get(), frame), "MPEG-2 encoding failed");
        !sent)
        return sent;
    PacketPtr packet = AllocPacket();
    for (;;) {
        const int ret = avcodec_receive_packet(videoEncoder.get(), packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (errors::Status coded = Check(ret, "MPEG-2 encoding failed"); !coded)
            return coded;
        if (errors::Status written = WritePacket(packet.get(), videoEncoder->time_base, videoOut);
            !written)
            return written;
    }
    if (frame)
        ReportProgress(frame->pts);
    return {};
}

errors::Status Conversion::Pipeline::WritePacket(AVPacket* packet, AVRational timeBase,
                                                 AVStream* stream) {
    // Packets arrive in the encoder's time base and are rescaled to the time base the muxer
    // settled on for the stream.
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer orders packets of both streams by time before writing them, and takes the packet's
    // data, so the packet can be reused.
    return Check(av_interleaved_write_frame(output.get(), packet),
                 "writing " + job.output + " failed");
}

errors::Status Conversion::Pipeline::WriteAudioPackets() {
    std::deque<PacketPtr> ready;
    {
        std::lock_guard lock(audioMutex);
        // The packets are swapped out under the lock, so the track can go on handing over packets
        // while these are being written.
        ready.swap(audioPackets);
    }
    for (PacketPtr& packet : ready) {
        // Every sound packet is shifted by soundLead, counted in the AC-3 encoder's time base.
        packet->pts += soundLead;
        packet->dts += soundLead;
        if (errors::Status written =
                WritePacket(packet.get(), audio->Encoder()->time_base, audioOut);
            !written)
            return written;
    }
    return {};
}

// The trailer is written first and the file is flushed after, so that the file's buffered bytes
// include the trailer.
errors::Status Conversion::Pipeline::FinishFile() {
    if (errors::Status ended =
            Check(av_write_trailer(output.get()), "writing the end of " + job.output + " failed");
        !ended)
        return ended;
    return Check(file.Flush(), "writing " + job.output + " failed");
}

// The worker starts at once and runs the whole conversion. job_ is already set by then.
Conversion::Conversion(ConversionJob job) : job_(std::move(job)) {
    worker_ = std::thread([this] {
        NameThisThread("pm-read");
        Run();
    });
}

// Destroying an unfinished conversion stops it and waits for its thread, so the thread never
// outlives the object it uses.
Conversion::~Conversion() {
    RequestStop();
    if (worker_.joinable())
        worker_.join();
}

// Under mutex_, the pipeline published in active_ cannot be destroyed while StopAll runs on it.
void Conversion::RequestStop() {
    std::lock_guard lock(mutex_);
    cancel_ = true;
    if (active_)
        active_->StopAll();
    // The unfinished output goes at once, even while a write is still
    // under way; the writer holds its own descriptor.
    if (!temporary_.empty()) {
        (void)std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

// True when the run ended within the limit, false when the wait timed out.
bool Conversion::WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] { return finished_; });
}

// Unlike RequestStop, this waits until the worker has ended.
void Conversion::Cancel() {
    RequestStop();
    if (worker_.joinable())
        worker_.join();
}

// A snapshot taken under the mutex, so state, error and route belong to the same moment.
// processed_ is atomic because the encoding threads update it without the lock.
ConversionStatus Conversion::Status() const {
    std::lock_guard lock(mutex_);
    ConversionStatus s;
    s.state = state_;
    s.processed = processed_.load();
    s.error = error_;
    s.errorNumber = errorNumber_;
    s.route = route_;
    return s;
}

// One attempt, either copying or encoding, into its own temporary file. Failures come back as a
// message with failureNumber_ set, and a declined copy comes back as an attempt that carries the
// reason.
errors::Result<Conversion::Attempt> Conversion::RunOnce(FileIo& file, bool copy) {
    // A negative result is an FFmpeg error code, and its errno is kept for the status.
    const int created = file.CreateBeside(job_.output, &cancel_);
    if (created < 0) {
        failureNumber_ = ErrnoOf(created);
        return errors::Fail("cannot write to " + job_.output + ": " + ErrorText(created));
    }
    {
        std::lock_guard lock(mutex_);
        temporary_ = file.Path();
        // A stop that came before the path was recorded could not remove the file, so it is
        // removed here.
        if (cancel_) {
            (void)std::remove(temporary_.c_str());
            temporary_.clear();
        }
    }
    Pipeline pipeline(*this, file);
    // Declared after the pipeline, so active_ is cleared before the pipeline is destroyed.
    const Published<Pipeline> published(mutex_, active_, &pipeline);
    Attempt attempt;
    if (copy) {
        std::string refusal;
        pipeline.Guarded([&]() -> errors::Status {
            errors::Result<std::string> copied = pipeline.CopyAll();
            if (!copied)
                return std::move(copied).Error();
            refusal = std::move(*copied);
            return {};
        });
        attempt.route = pipeline.route;
        // A non-empty refusal means the copy was declined rather than failed. The caller then
        // starts over with encoding.
        if (!refusal.empty() && !pipeline.Failed() && !cancel_) {
            attempt.refusal = std::move(refusal);
            return attempt;
        }
    } else {
        // SetUp runs before any other stage exists. The scaler and encoder threads start only if
        // it succeeded.
        pipeline.Guarded([&] { return pipeline.SetUp(); });
        if (!pipeline.Failed() && !cancel_) {
            std::thread filter([&] {
                NameThisThread("pm-scale");
                pipeline.Guarded([&] { return pipeline.FilterAll(); });
            });
            std::thread encoder([&] {
                NameThisThread("pm-encode");
                pipeline.Guarded([&] { return pipeline.EncodeAll(); });
            });
            // The reader runs on this thread. Both other threads capture the pipeline by reference
            // and are joined before it goes out of scope.
            pipeline.Guarded([&] { return pipeline.ReadAll(); });
            // A stop seen by the reader is passed to the pipeline's other stages before they are
            // joined.
            if (cancel_)
                pipeline.StopAll();
            filter.join();
            encoder.join();
        }
    }
    // The trailer is written only when no stage failed and no stop was asked for.
    if (!pipeline.Failed() && !cancel_)
        pipeline.Guarded([&] { return pipeline.FinishFile(); });
    // The error is read under the same mutex under which the stages record it.
    std::lock_guard lock(pipeline.errorMutex);
    if (!pipeline.error.empty()) {
        failureNumber_ = pipeline.errorNumber;
        return errors::Fail(pipeline.error);
    }
    return attempt;
}

// The worker's body. It runs the attempts, logs the outcome, renames or removes the temporary file
// and publishes the final state.
void Conversion::Run() {
    std::string error;
    int errorNumber = 0;
    std::string route = "video encoded";
    FileIo file;
    try {
        errors::Result<Attempt> attempt =
            job_.allowCopy ? RunOnce(file, true) : Attempt{route, std::string()};
        if (attempt && attempt->refusal) {
            // The copy started and was given up: its file goes, the
            // conversion starts over with encoding.
            if (job_.allowCopy)
                route = "video encoded: " + *attempt->refusal;
            {
                std::lock_guard lock(mutex_);
                if (!temporary_.empty())
                    (void)std::remove(temporary_.c_str());
                temporary_.clear();
            }
            // A fresh FileIo, so the encoding run creates a new temporary file.
            file = FileIo();
            attempt = RunOnce(file, false);
        } else if (attempt) {
            route = attempt->route;
        }
        if (!attempt) {
            error = attempt.Message();
            // failureNumber_ was set by the attempt that failed.
            errorNumber = failureNumber_;
        }
    } catch (const std::bad_alloc&) {
        // Memory that ran out anywhere in the attempt ends up here.
        error = "out of memory";
        errorNumber = ENOMEM;
    } catch (const std::exception& e) {
        // No thread to spare for a stage, or a broken invariant.
        error = e.what();
    }
    if (!error.empty())
        av_log(nullptr, AV_LOG_ERROR, "Converting %s failed: %s\n", job_.source.c_str(),
               error.c_str());
    else if (!cancel_)
        av_log(nullptr, job_.allowCopy ? AV_LOG_INFO : AV_LOG_VERBOSE, "Converting %s: %s\n",
               job_.source.c_str(), route.c_str());
    std::lock_guard lock(mutex_);
    // The final steps run under mutex_. A stop either came before, and then the file is already
    // removed and its path cleared, or it comes after the rename.
    route_ = route;
    // The finished file takes its name only while nobody has asked to stop.
    if (error.empty() && !cancel_ && !temporary_.empty() &&
        std::rename(temporary_.c_str(), job_.output.c_str()) != 0) {
        // errno still holds the cause of the failed rename, since nothing else has run since.
        errorNumber = errno;
        error = "cannot write " + job_.output + ": " + std::strerror(errorNumber);
    }
    // A run that failed counts as failed even when a stop was also asked for.
    const bool cancelled = error.empty() && cancel_;
    // The temporary file goes whenever the run did not end in a rename.
    if ((!error.empty() || cancelled) && !temporary_.empty())
        (void)std::remove(temporary_.c_str());
    temporary_.clear();
    if (!error.empty()) {
        state_ = ConversionStatus::State::Failed;
        error_ = error;
        errorNumber_ = errorNumber;
    } else if (cancelled) {
        state_ = ConversionStatus::State::Cancelled;
    } else {
        state_ = ConversionStatus::State::Done;
    }
    finished_ = true;
    // WaitFor's waiters wake only after the state and error are set.
    ended_.notify_all();
}

} // namespace morvane::videoconverter
