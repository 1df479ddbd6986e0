#include "components/videoconverter/source_probe.h"

#include "components/videoconverter/source_shape.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "components/videoconverter/mpeg2_sequence.h"
#include "components/videoconverter/source_cache.h"
#include "components/videoconverter/timeline.h"

namespace morvane::videoconverter {
namespace {

// Reading stops here if no video frame has decoded yet: the file is then
// refused rather than read to its end.
constexpr int kProbePacketLimit = 2000;
// Files up to this size are read to their end (packets only, nothing
// decoded) to find gaps in their timeline; so are files up to the larger
// bound whose stated length is far too long for their size.
constexpr int64_t kScanBytes = 64 << 20;
constexpr int64_t kImplausibleScanBytes = int64_t{1} << 30;
constexpr double kImplausibleBitsPerSecond = 64000.0;
// Sound that goes on after the last picture for longer than this keeps the
// last picture on screen (as the conversion does).
constexpr int64_t kSoundTailKept = AV_TIME_BASE / 2;

bool IsPicture(const AVStream* st) {
    return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// Demuxers that present something other than moving pictures as video.
bool IsNotAVideoFormat(const AVFormatContext* input) {
    static constexpr const char* kRefused[] = {"tty", "image2", "image2pipe"};
    for (const char* name : kRefused)
        if (std::strcmp(input->iformat->name, name) == 0)
            return true;
    const size_t len = std::strlen(input->iformat->name);
    return len > 5 && std::strcmp(input->iformat->name + len - 5, "_pipe") == 0;
}

bool ClockMayRestart(const AVFormatContext* input) {
    return (input->iformat->flags & AVFMT_TS_DISCONT) != 0;
}

// True when the container's index lists every picture of the stream (MP4,
// MOV, AVI): its timestamps then show the timeline without reading the file.
bool IndexIsComplete(const AVStream* st) {
    const int entries = avformat_index_get_entries_count(st);
    return entries > 0 && st->nb_frames > 0 && entries >= st->nb_frames;
}

// Picture or sound frame length in the stream's time base, for an index
// with a single entry (the last entry of a longer one lasts as long as the
// one before it).
int64_t NominalDuration(const AVFormatContext* input, AVStream* st) {
    AVRational unit{1, 25};
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        const AVRational rate =
            av_guess_frame_rate(const_cast<AVFormatContext*>(input), st, nullptr);
        if (rate.num > 0 && rate.den > 0)
            unit = av_inv_q(rate);
    } else if (st->codecpar->sample_rate > 0 && st->codecpar->frame_size > 0) {
        unit = {st->codecpar->frame_size, st->codecpar->sample_rate};
    }
    return std::max<int64_t>(1, av_rescale_q(1, unit, st->time_base));
}

// Lays the index entries of the converted streams, in time order, on the
// timeline.
void WalkIndex(AVFormatContext* input, const int (&streams)[2], TimelineMender& mender) {
    struct Cursor {
        AVStream* st = nullptr;
        int slot = 0;
        int next = 0;
        int count = 0;
        int64_t lastDuration = 1;
    };
    std::vector<Cursor> cursors;
    for (int slot = 0; slot < 2; ++slot) {
        if (streams[slot] < 0)
            continue;
        AVStream* st = input->streams[streams[slot]];
        cursors.push_back(
            {st, slot, 0, avformat_index_get_entries_count(st), NominalDuration(input, st)});
    }
    PacketPtr packet = AllocPacket();
    for (;;) {
        Cursor* earliest = nullptr;
        int64_t earliestAt = 0;
        for (Cursor& c : cursors) {
            if (c.next >= c.count)
                continue;
            const AVIndexEntry* e = avformat_index_get_entry(c.st, c.next);
            const int64_t at = av_rescale_q(e->timestamp, c.st->time_base, AV_TIME_BASE_Q);
            if (!earliest || at < earliestAt) {
                earliest = &c;
                earliestAt = at;
            }
        }
        if (!earliest)
            return;
        const AVIndexEntry* e = avformat_index_get_entry(earliest->st, earliest->next);
        ++earliest->next;
        packet->pts = packet->dts = e->timestamp;
        packet->duration = earliest->lastDuration;
        if (earliest->next < earliest->count) {
            const int64_t gap =
                avformat_index_get_entry(earliest->st, earliest->next)->timestamp - e->timestamp;
            if (gap > 0)
                packet->duration = earliest->lastDuration = gap;
        }
        mender.Mend(packet.get(), earliest->st->time_base, earliest->slot);
    }
}

struct ReadAhead {
    bool decoded = false; // a picture of the video stream decoded
    // The sequence header of the first picture that starts a group (MPEG
    // video), the one a copy of the stream starts from.
    bool groupSeen = false;
    std::optional<Mpeg2Sequence> sequence;
};

// Reads packets from the start: decodes the video stream up to its first
// picture, and with `toTheEnd` lays every packet of the converted streams on
// the timeline up to the end of the file.
ReadAhead ReadPackets(AVFormatContext* input, const int (&streams)[2], bool toTheEnd,
                      TimelineMender& mender) {
    ReadAhead result;
    const AVStream* vs = input->streams[streams[0]];
    const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
    if (!codec)
        return result;
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), vs->codecpar) < 0)
        return result;
    dec->thread_count = 1;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return result;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (static_cast<int>(i) != streams[0] && static_cast<int>(i) != streams[1])
            input->streams[i]->discard = AVDISCARD_ALL;
    PacketPtr pkt = AllocPacket();
    FramePtr frame = AllocFrame();
    bool flushed = false;
    for (int n = 0; !flushed && (result.decoded ? toTheEnd : n < kProbePacketLimit); ++n) {
        const int ret = av_read_frame(input, pkt.get());
        if (ret < 0) {
            if (result.decoded)
                break;
            avcodec_send_packet(dec.get(), nullptr);
            flushed = true;
        } else {
            const int slot = pkt->stream_index == streams[0]   ? 0
                             : pkt->stream_index == streams[1] ? 1
                                                               : -1;
            if (slot == 0 && !result.groupSeen && (pkt->flags & AV_PKT_FLAG_KEY) &&
                (pkt->dts != AV_NOPTS_VALUE || pkt->pts != AV_NOPTS_VALUE)) {
                result.groupSeen = true;
                if (vs->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO)
                    result.sequence =
                        FindSequenceHeader(pkt->data, static_cast<std::size_t>(pkt->size));
            }
            if (slot >= 0)
                mender.Mend(pkt.get(), input->streams[pkt->stream_index]->time_base, slot);
            if (slot == 0 && !result.decoded)
                avcodec_send_packet(dec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
        if (!result.decoded && avcodec_receive_frame(dec.get(), frame.get()) == 0)
            result.decoded = frame->width > 0 && frame->height > 0;
    }
    return result;
}

// Seconds from the start of the source to the end of what the conversion
// writes, on the mended timeline.
double MendedLength(const AVFormatContext* input, const TimelineMender& mender) {
    const int64_t start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    int64_t end = mender.EndOf(0);
    const int64_t sound = mender.EndOf(1);
    if (end == AV_NOPTS_VALUE)
        return 0.0;
    if (sound != AV_NOPTS_VALUE && sound > end + kSoundTailKept)
        end = sound;
    return std::max(0.0, static_cast<double>(end - start) / AV_TIME_BASE);
}

} // namespace

int PickVideoStream(const AVFormatContext* input) {
    int best = -1;
    int64_t bestArea = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || IsPicture(st))
            continue;
        if (!avcodec_find_decoder(st->codecpar->codec_id))
            continue;
        int64_t area = int64_t{st->codecpar->width} * st->codecpar->height;
        if (st->disposition & AV_DISPOSITION_DEFAULT)
            area += int64_t{1} << 40;
        if (area > bestArea) {
            bestArea = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int PickAudioStream(const AVFormatContext* input) {
    int first = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO ||
            !avcodec_find_decoder(st->codecpar->codec_id) || st->codecpar->sample_rate <= 0)
            continue;
        if (st->disposition & AV_DISPOSITION_DEFAULT)
            return static_cast<int>(i);
        if (first < 0)
            first = static_cast<int>(i);
    }
    return first;
}

double SourceDuration(const AVFormatContext* input) {
    if (input->duration > 0 && input->duration != AV_NOPTS_VALUE)
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    double longest = 0.0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* st = input->streams[i];
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
            const double d = static_cast<double>(st->duration) * av_q2d(st->time_base);
            if (d > longest)
                longest = d;
        }
    }
    return longest;
}

SourceInfo ProbeSourceAfresh(const std::string& path) {
    SourceInfo info;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        info.reason = "the file cannot be found";
        return info;
    }
    // Folders, devices and pipes are refused: reading them could block or never end.
    if (!S_ISREG(st.st_mode)) {
        info.reason = "not a regular file";
        return info;
    }
    info.file = FileIdentity::Of(st);
    if (st.st_size == 0) {
        info.reason = "the file is empty";
        return info;
    }
    SourceFile input;
    if (input.Open(path) < 0) {
        info.reason = "not a media file FFmpeg can read";
        return info;
    }
    if (IsNotAVideoFormat(input.get())) {
        info.reason = "not a video file";
        return info;
    }
    const int video = PickVideoStream(input.get());
    if (video < 0) {
        info.reason = "the file has no video stream";
        return info;
    }
    info.streams = StreamSnapshot::Take(input.get());
    info.mpeg2Video = input->streams[video]->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO;
    const double stated = SourceDuration(input.get());
    info.duration = stated;
    info.displayAspect = DisplayAspectOf(input.get(), video);
    const int audio = PickAudioStream(input.get());
    if (audio >= 0) {
        info.audioChannels = input->streams[audio]->codecpar->ch_layout.nb_channels;
        info.sound = SoundStreamOf(input->streams[audio]->codecpar);
    }
    info.fileBytes = st.st_size;

    // The length the conversion will have: the stated one, unless the
    // timestamps jump over a gap that the conversion closes.
    const int streams[2] = {video, audio};
    TimelineMender fromIndex(2, ClockMayRestart(input.get()));
    const bool indexed = IndexIsComplete(input->streams[video]);
    if (indexed)
        WalkIndex(input.get(), streams, fromIndex);
    const bool implausible =
        stated > 0.0 && static_cast<double>(st.st_size) * 8.0 / stated < kImplausibleBitsPerSecond;
    const bool scan = !indexed && (st.st_size <= kScanBytes ||
                                   (implausible && st.st_size <= kImplausibleScanBytes));
    TimelineMender fromPackets(2, ClockMayRestart(input.get()));
    ReadAhead ahead = ReadPackets(input.get(), streams, scan, fromPackets);
    if (!ahead.decoded) {
        info.reason = "the video stream cannot be decoded";
        info.streams.reset();
        return info;
    }
    info.sequence = ahead.sequence;
    if (indexed && fromIndex.Mended())
        info.duration = MendedLength(input.get(), fromIndex);
    else if (scan && fromPackets.Mended())
        info.duration = MendedLength(input.get(), fromPackets);
    info.accepted = true;
    return info;
}

SourceInfo ProbeSource(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ProbeSourceAfresh(path);
    const FileIdentity file = FileIdentity::Of(st);
    if (std::optional<SourceInfo> known = SourceCache::Instance().Find(file))
        return *known;
    SourceInfo info = ProbeSourceAfresh(path);
    // The file may have changed while it was read: the answer is kept only
    // for the file as it was before and still is.
    struct stat after {};
    if (::stat(path.c_str(), &after) == 0 && FileIdentity::Of(after) == file)
        SourceCache::Instance().Store(file, info);
    return info;
}

} // namespace morvane::videoconverter
