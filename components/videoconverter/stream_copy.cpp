#include "components/videoconverter/stream_copy.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "components/videoconverter/conversion_pipeline.h"
#include "components/videoconverter/mpeg2_sequence.h"
#include "components/videoconverter/stream_copy_rules.h"

namespace morvane::videoconverter {

// Whether a copied sound frame starting at `start` (relative to the first
// picture shown) and lasting `duration` (0: unknown) is still playing when
// the first picture shows.
bool SoundReachesPictures(int64_t start, int64_t duration) {
    return start + std::max<int64_t>(duration, 1) > 0;
}

errors::Result<std::string> Conversion::Pipeline::CopyAll() {
    if (errors::Status opened = OpenSource(); !opened)
        return std::move(opened).Error();
    AVStream* vs = input->streams[videoIndex];
    if (vs->codecpar->codec_id != AV_CODEC_ID_MPEG2VIDEO)
        return std::string("the video is not MPEG-2");
    if (job.start > 0.0 || job.end > job.start)
        return std::string("only a part of the source is converted");
    std::optional<SoundStream> sound;
    if (audioIndex >= 0)
        sound = SoundStreamOf(input->streams[audioIndex]->codecpar);
    const SoundPlan soundPlan = PlanSound(sound ? &*sound : nullptr, job.format);
    const int64_t audioBitrate = soundPlan.bitrate;
    copyAudio = soundPlan.copied;
    std::string soundRoute = "sound encoded";
    if (copyAudio)
        soundRoute = "sound copied";
    else if (soundPlan.refusal)
        soundRoute = "sound encoded: " + *soundPlan.refusal;

    // Up to the first picture that starts a group of pictures; the sound
    // read meanwhile waits.
    std::deque<PacketPtr> waiting;
    PacketPtr first;
    for (int n = 0; !first; ++n) {
        if (Stopping())
            return std::string();
        if (n > 2000)
            return std::string("no sequence header at the start");
        PacketPtr packet = AllocPacket();
        const int ret = av_read_frame(input.get(), packet.get());
        if (ret == AVERROR_EXIT)
            return std::string();
        if (ret < 0)
            return std::string("no sequence header at the start");
        if (packet->stream_index == videoIndex && (packet->flags & AV_PKT_FLAG_KEY) &&
            (packet->dts != AV_NOPTS_VALUE || packet->pts != AV_NOPTS_VALUE)) {
            first = std::move(packet);
        } else if (packet->stream_index == audioIndex) {
            mender.Mend(packet.get(), input->streams[audioIndex]->time_base, 1);
            waiting.push_back(std::move(packet));
        }
    }
    const std::optional<Mpeg2Sequence> sequence = FindSequenceHeader(first->data, first->size);
    if (!sequence)
        return std::string("no sequence header at the start");
    if (const errors::Status copyable = CheckVideoCopy(*sequence, job.format, audioBitrate);
        !copyable)
        return copyable.Message();
    // The copied stream keeps its decoding times (from the first picture's);
    // the sound starts with the first picture shown.
    copyOrigin = first->dts != AV_NOPTS_VALUE ? first->dts : first->pts;
    const int64_t shown = first->pts != AV_NOPTS_VALUE ? first->pts : copyOrigin;
    audioOrigin = audioIndex >= 0
                      ? av_rescale_q(shown, vs->time_base, input->streams[audioIndex]->time_base)
                      : 0;
    if (copyAudio) {
        // Copied sound starts with the frame that is playing when the first
        // picture shows, which usually begins a little before it (and may
        // begin before the first picture is decoded: the file then starts
        // there, pictures and sound keeping their distance).
        const AVRational soundBase = input->streams[audioIndex]->time_base;
        for (const PacketPtr& packet : waiting) {
            if (packet->pts == AV_NOPTS_VALUE ||
                !SoundReachesPictures(packet->pts - audioOrigin, packet->duration))
                continue;
            copyOrigin = std::min(
                copyOrigin, av_rescale_q_rnd(packet->pts, soundBase, vs->time_base, AV_ROUND_DOWN));
        }
    }
    soundLead = av_rescale_q(shown - copyOrigin, vs->time_base, {1, kAudioRate});
    if (copyAudio)
        copiedSoundLead =
            av_rescale_q(shown - copyOrigin, vs->time_base, input->streams[audioIndex]->time_base);
    const AVRational rate = av_guess_frame_rate(input.get(), vs, nullptr);
    defaultVideoDuration = std::max<int64_t>(
        1, av_rescale_q(1, rate.num > 0 ? av_inv_q(rate) : AVRational{1, 25}, vs->time_base));

    // Output: the video stream as it is, the sound copied or encoded.
    AVFormatContext* out = nullptr;
    if (errors::Status muxer = Check(avformat_alloc_output_context2(&out, nullptr, "dvd", nullptr),
                                     "no DVD program stream muxer");
        !muxer)
        return std::move(muxer).Error();
    output.reset(out);
    videoOut = avformat_new_stream(output.get(), nullptr);
    audioOut = avformat_new_stream(output.get(), nullptr);
    if (!videoOut || !audioOut)
        throw std::bad_alloc();
    if (errors::Status described =
            Check(avcodec_parameters_copy(videoOut->codecpar, vs->codecpar), "video stream");
        !described)
        return std::move(described).Error();
    videoOut->codecpar->codec_tag = 0;
    videoOut->time_base = vs->time_base;
    videoOut->sample_aspect_ratio = vs->sample_aspect_ratio;
    std::size_t propsSize = 0;
    AVCPBProperties* props = av_cpb_properties_alloc(&propsSize);
    if (!props)
        throw std::bad_alloc();
    props->buffer_size = sequence->vbvBufferBits;
    props->max_bitrate = sequence->bitRate;
    if (av_stream_add_side_data(videoOut, AV_PKT_DATA_CPB_PROPERTIES,
                                reinterpret_cast<uint8_t*>(props), propsSize) < 0) {
        av_free(props);
        throw std::bad_alloc();
    }
    if (copyAudio) {
        const AVStream* as = input->streams[audioIndex];
        if (errors::Status described =
                Check(avcodec_parameters_copy(audioOut->codecpar, as->codecpar), "audio stream");
            !described)
            return std::move(described).Error();
        audioOut->codecpar->codec_tag = 0;
        audioOut->time_base = as->time_base;
    } else {
        if (audioIndex >= 0) {
            errors::Result<CodecContextPtr> decoder = OpenDecoder(input->streams[audioIndex], 1);
            if (decoder)
                audioDecoder = std::move(*decoder);
            else
                audioIndex = -1; // an undecodable sound track becomes silence
        }
        errors::Result<std::unique_ptr<AudioTrack>> track =
            AudioTrack::Open(job.format, [this](PacketPtr packet) {
                std::lock_guard lock(audioMutex);
                audioPackets.push_back(std::move(packet));
            });
        if (!track)
            return std::move(track).Error();
        audio = std::move(*track);
        audio->SetStopFlag(&owner.cancel_);
        if (errors::Status described =
                Check(avcodec_parameters_from_context(audioOut->codecpar, audio->Encoder()),
                      "audio stream");
            !described)
            return std::move(described).Error();
        audioOut->time_base = audio->Encoder()->time_base;
    }
    if (errors::Status started = StartOutput(); !started)
        return std::move(started).Error();
    route = "video copied, " + soundRoute;

    CopyWatch watch(job.format, audioBitrate);
    FramePtr frame = AllocFrame();
    int64_t lastDts = AV_NOPTS_VALUE;
    int64_t videoEndTs = 0; // end of the latest picture shown, relative, video time base
    // Why the copy is given up at this picture; empty while it goes on.
    const auto copyPicture = [&](AVPacket* packet) -> errors::Result<std::string> {
        mender.Mend(packet, vs->time_base, 0);
        if (mender.Mended())
            return std::string("the timeline jumps");
        if (packet->dts == AV_NOPTS_VALUE && lastDts != AV_NOPTS_VALUE)
            packet->dts =
                lastDts + (packet->duration > 0 ? packet->duration : defaultVideoDuration);
        if (packet->dts != AV_NOPTS_VALUE) {
            if (lastDts != AV_NOPTS_VALUE && packet->dts <= lastDts)
                return std::string("the timeline goes back");
            lastDts = packet->dts;
        }
        const double at =
            (packet->dts != AV_NOPTS_VALUE ? packet->dts - copyOrigin : 0) * av_q2d(vs->time_base);
        if (const errors::Status kept =
                watch.Picture(packet->data, static_cast<std::size_t>(packet->size),
                              (packet->flags & AV_PKT_FLAG_KEY) != 0, at);
            !kept)
            return kept.Message();
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= copyOrigin;
            const int64_t duration = packet->duration > 0 ? packet->duration : defaultVideoDuration;
            videoEndTs = std::max(videoEndTs, packet->pts + duration);
            const double done = static_cast<double>(packet->pts + duration) * av_q2d(vs->time_base);
            if (done > owner.processed_.load())
                owner.processed_ =
                    job.expectedLength > 0.0 ? std::min(done, job.expectedLength) : done;
            // The encoded sound keeps pace with the pictures.
            if (audio) {
                const int64_t sample =
                    av_rescale_q(packet->pts, vs->time_base, {1, kAudioRate}) - soundLead;
                errors::Status filled;
                if (audioIndex < 0)
                    filled = audio->FillSilenceUntil(sample);
                else if (sample - audio->Position() > kAudioLagLimit)
                    filled = audio->FillSilenceUntil(sample - kAudioLagFill);
                if (!filled)
                    return std::move(filled).Error();
            }
        }
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= copyOrigin;
        packet->stream_index = videoOut->index;
        if (errors::Status written = Check(av_interleaved_write_frame(output.get(), packet),
                                           "writing " + job.output + " failed");
            !written)
            return std::move(written).Error();
        if (audio) {
            if (errors::Status written = WriteAudioPackets(); !written)
                return std::move(written).Error();
        }
        return std::string();
    };

    for (PacketPtr& packet : waiting) {
        if (errors::Status copied = CopySound(packet.get(), frame.get(), true); !copied)
            return std::move(copied).Error();
    }
    waiting.clear();
    if (errors::Result<std::string> refusal = copyPicture(first.get());
        !refusal || !refusal->empty())
        return refusal;
    PacketPtr packet = AllocPacket();
    while (!Stopping()) {
        const int ret = av_read_frame(input.get(), packet.get());
        if (ret == AVERROR_EOF || ret == AVERROR_INVALIDDATA)
            break;
        if (ret == AVERROR_EXIT || Stopping())
            return std::string();
        if (errors::Status read = Check(ret, "reading the source failed"); !read)
            return std::move(read).Error();
        if (packet->stream_index == videoIndex) {
            if (errors::Result<std::string> refusal = copyPicture(packet.get());
                !refusal || !refusal->empty())
                return refusal;
        } else if (packet->stream_index == audioIndex) {
            if (errors::Status copied = CopySound(packet.get(), frame.get()); !copied)
                return std::move(copied).Error();
        }
        av_packet_unref(packet.get());
    }
    if (Stopping())
        return std::string();
    if (audio) {
        if (audioIndex >= 0) {
            if (errors::Status decoded = DecodeAudio(nullptr, frame.get()); !decoded)
                return std::move(decoded).Error();
        }
        // The sound ends on the AC-3 frame boundary nearest to the last picture's end.
        const int64_t pictureEnd =
            av_rescale_q(videoEndTs, vs->time_base, {1, kAudioRate}) - soundLead;
        const int64_t ac3Frame = audio->Encoder()->frame_size;
        if (errors::Status finished = audio->Finish(
                std::max<int64_t>(1, (pictureEnd + ac3Frame / 2) / ac3Frame) * ac3Frame);
            !finished)
            return std::move(finished).Error();
        if (errors::Status written = WriteAudioPackets(); !written)
            return std::move(written).Error();
    }
    return std::string();
}

errors::Status Conversion::Pipeline::CopySound(AVPacket* packet, AVFrame* frame, bool mended) {
    const AVStream* as = input->streams[audioIndex];
    if (!mended)
        mender.Mend(packet, as->time_base, 1);
    if (!copyAudio) {
        if (errors::Status decoded = DecodeAudio(packet, frame); !decoded)
            return decoded;
        return WriteAudioPackets();
    }
    // Copied sound runs on frame after frame: a frame the demuxer gave no
    // time of its own, or a time a frame or two off (where a frame spans
    // two program stream packets), follows the one before it. A larger
    // difference is a real gap and is kept.
    const int64_t duration = packet->duration > 0 ? packet->duration : 0;
    int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts - audioOrigin : AV_NOPTS_VALUE;
    if (lastCopiedSound != AV_NOPTS_VALUE && duration > 0) {
        const int64_t expected = lastCopiedSound + duration;
        if (at == AV_NOPTS_VALUE || std::llabs(at - expected) <= 2 * duration)
            at = expected;
        else if (at < expected)
            return {}; // overlaps what was already written
    }
    // Sound that ends before the first picture shows is left out.
    if (at == AV_NOPTS_VALUE || !SoundReachesPictures(at, duration))
        return {};
    int64_t written = at + copiedSoundLead;
    if (written < 0) {
        if (written < -1)
            return {}; // before the start of the file (out of order in the source)
        written = 0;   // a tick lost to rounding between time bases
    }
    lastCopiedSound = at;
    packet->pts = packet->dts = written;
    packet->stream_index = audioOut->index;
    return Check(av_interleaved_write_frame(output.get(), packet),
                 "writing " + job.output + " failed");
}

} // namespace morvane::videoconverter
