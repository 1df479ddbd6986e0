/*
 * Turns a still picture into a menu video. The picture is decoded once, then scaled and converted
 * to 720-wide YUV 4:2:0 at 576 lines for PAL or 480 for NTSC. The same frame is then encoded
 * kMenuVideoFrames times as MPEG-2 at a fixed quantiser and muxed into a DVD program stream.
 * Packet timestamps come from MenuFrameTimestamp rather than from the encoder. The output file is
 * opened only after decoding, encoder setup and conversion have succeeded, and EncodeMenuVideo
 * removes it on any later failure.
 */
#include "authoring/menus/menu_video_encoder.h"

#include <cstring>

#include <unistd.h>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::authoring::menus {

using namespace morvane::ffmpeg;

namespace {

constexpr int kMenuWidth = 720;
// This is 30000/1001, the same rate as the NTSC time base the encoder is given.
constexpr double kNtscFrameRate = 29.970029970029973;
constexpr double kPalFrameRate = 25.0;

// "file:" makes FFmpeg take the path literally: no other protocol, no
// picture-sequence patterns, whatever characters the path holds.
std::string LiteralUrl(const std::string& path) {
    return "file:" + path;
}

// Opens the picture and decodes its first frame.
FramePtr DecodePicture(const std::string& path) {
    AVIOContext* rawIo = nullptr;
    if (avio_open2(&rawIo, LiteralUrl(path).c_str(), AVIO_FLAG_READ, nullptr, nullptr) < 0) {
        return nullptr;
    }
    // The input context must be destroyed before the I/O context, and it is, because it is
    // declared later. A caller-supplied pb is not closed by avformat_close_input, so this handle
    // closes it.
    AvioContextPtr io(rawIo);
    AVFormatContext* rawInput = avformat_alloc_context();
    if (rawInput == nullptr) {
        return nullptr;
    }
    rawInput->pb = io.get();
    // The format is recognised from the content; no file name is offered, so
    // nothing in the path is read as a pattern.
    if (avformat_open_input(&rawInput, "", nullptr, nullptr) < 0) {
        return nullptr; // the context is freed by avformat_open_input
    }
    InputFormatPtr input(rawInput);
    if (input->nb_streams < 1) {
        return nullptr;
    }
    const AVCodecParameters* parameters = input->streams[0]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) {
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(decoder));
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0) {
        return nullptr;
    }
    // One thread is enough for a single picture and keeps decoding on this thread only.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0) {
        return nullptr;
    }
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        return nullptr;
    }
    // The first packet of the first stream holds the picture.
    for (;;) {
        if (av_read_frame(input.get(), packet.get()) < 0) {
            return nullptr;
        }
        if (packet->stream_index == 0) {
            break;
        }
        av_packet_unref(packet.get());
    }
    if (avcodec_send_packet(context.get(), packet.get()) < 0) {
        return nullptr;
    }
    int result = avcodec_receive_frame(context.get(), frame.get());
    // A decoder that buffers the packet gives its frame only after a flush, which the null packet
    // requests.
    if (result == AVERROR(EAGAIN)) {
        (void)avcodec_send_packet(context.get(), nullptr);
        result = avcodec_receive_frame(context.get(), frame.get());
    }
    if (result < 0 || frame->width <= 0 || frame->height <= 0) {
        return nullptr;
    }
    return frame;
}

// The picture converted to 720 x height planar YUV 4:2:0 with bicubic scaling.
FramePtr ConvertPicture(const AVFrame& picture, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return nullptr;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kMenuWidth;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    // The picture is stretched to exactly 720 x height, whatever its own size or aspect.
    SwsContextPtr scaler(sws_getContext(
        picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), kMenuWidth,
        height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return nullptr;
    }
    if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, frame->data,
                  frame->linesize) <= 0) {
        return nullptr;
    }
    return frame;
}

CodecContextPtr OpenEncoder(const AVFormatContext& output, bool isPal) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (encoder == nullptr) {
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(encoder));
    if (!context) {
        return nullptr;
    }
    AVCodecContext& c = *context;
    c.codec_type = AVMEDIA_TYPE_VIDEO;
    c.width = kMenuWidth;
    c.height = isPal ? 576 : 480;
    // These are the PAL frame period of 1/25 and the NTSC period of 1001/30000. The frame rate is
    // their inverse.
    c.time_base = isPal ? AVRational{1, 25} : AVRational{1001, 30000};
    c.framerate = av_inv_q(c.time_base);
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.bit_rate = 2500000;
    // Every frame at quantiser 1.
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = 1;
    c.qmin = 1;
    c.qmax = 1;
    c.max_qdiff = 3;
    if (c.rc_initial_buffer_occupancy == 0) {
        c.rc_initial_buffer_occupancy = c.rc_buffer_size * 3 / 4;
    }
    c.thread_count = 1;
    c.strict_std_compliance = 0;
    c.has_b_frames = 0;
    c.intra_dc_precision = 0;
    // Containers that want codec headers outside the stream need the encoder to produce them
    // globally.
    if (output.oformat->flags & AVFMT_GLOBALHEADER) {
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rc_eq", "tex^qComp", 0);
    av_dict_set(&options, "motion_est", "epzs", 0);
    const int opened = avcodec_open2(context.get(), encoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return nullptr;
    }
    return context;
}

// Copies what the encoder tells about its stream (for example its buffer
// size) to the muxer, which sizes the program stream by it.
bool DescribeStream(AVStream& stream, const AVCodecContext& encoder) {
    if (avcodec_parameters_from_context(stream.codecpar, &encoder) < 0) {
        return false;
    }
    // Encoder parameters and side data must reach the stream before avformat_write_header, which
    // is called later in Encode.
    stream.time_base = encoder.time_base;
    for (int i = 0; i < encoder.nb_coded_side_data; ++i) {
        const AVPacketSideData& data = encoder.coded_side_data[i];
        uint8_t* copy = av_stream_new_side_data(&stream, data.type, data.size);
        if (copy == nullptr) {
            return false;
        }
        std::memcpy(copy, data.data, data.size);
    }
    return true;
}

// Hands every packet the encoder has ready to the muxer, numbering them on
// from `*written`.
bool WritePackets(AVFormatContext& output, AVCodecContext& encoder, AVPacket& packet, bool isPal,
                  int* written) {
    // Collects packets until the encoder needs more input (EAGAIN) or is fully drained (EOF). Any
    // other error is a failure.
    for (;;) {
        const int result = avcodec_receive_packet(&encoder, &packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        packet.stream_index = 0;
        // The timestamp comes from the running packet count, so packets are numbered 0, 1, 2 and
        // so on across all calls.
        packet.pts = MenuFrameTimestamp(*written, isPal);
        // The muxer derives the decoding timestamp.
        packet.dts = AV_NOPTS_VALUE;
        packet.duration = 0;
        ++*written;
        if (av_interleaved_write_frame(&output, &packet) < 0) {
            return false;
        }
    }
}

bool Encode(const std::string& picturePath, const std::string& outputPath, bool isPal) {
    const int height = isPal ? 576 : 480;

    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, "dvd", nullptr) < 0) {
        return false;
    }
    OutputFormatPtr output(rawOutput);
    // These are settings of the DVD muxer's timing. "preload" is a private option of that muxer,
    // hence priv_data.
    output->max_delay = 700000;
    if (av_opt_set_int(output->priv_data, "preload", 500000, 0) < 0) {
        return false;
    }
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr) {
        return false;
    }

    FramePtr picture = DecodePicture(picturePath);
    if (!picture) {
        return false;
    }
    CodecContextPtr encoder = OpenEncoder(*output, isPal);
    if (!encoder || !DescribeStream(*stream, *encoder)) {
        return false;
    }
    // Converted after the encoder is opened. A failure here returns before any output file exists.
    FramePtr frame = ConvertPicture(*picture, height);
    if (!frame) {
        return false;
    }
    frame->quality = 0;
    frame->pict_type = AV_PICTURE_TYPE_NONE;

    // The output file is created only now, so every earlier failure leaves nothing on disk.
    if (avio_open(&output->pb, LiteralUrl(outputPath).c_str(), AVIO_FLAG_WRITE) < 0) {
        return false;
    }
    if (avformat_write_header(output.get(), nullptr) < 0) {
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    int written = 0;
    // The same converted frame is sent every time, with frame pts 0 to kMenuVideoFrames - 1 in the
    // encoder's time base.
    for (int k = 0; k < kMenuVideoFrames; ++k) {
        frame->pts = k;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0 ||
            !WritePackets(*output, *encoder, *packet, isPal, &written)) {
            return false;
        }
    }
    // The encoder holds nothing back without B-frames; draining only confirms it.
    if (avcodec_send_frame(encoder.get(), nullptr) < 0 ||
        !WritePackets(*output, *encoder, *packet, isPal, &written)) {
        return false;
    }
    if (av_write_trailer(output.get()) < 0) {
        return false;
    }
    // Closing flushes buffered output, so its result decides success. It also clears pb, which
    // tells the output handle not to close it again.
    return avio_closep(&output->pb) >= 0;
}

} // namespace

// The product k * 90000 is computed in int and then divided by the rate and truncated. For PAL, k
// = 3 gives 270000 / 25 = 10800.
int64_t MenuFrameTimestamp(int k, bool isPal) {
    const double rate = isPal ? kPalFrameRate : kNtscFrameRate;
    return static_cast<int64_t>(k * 90000 / rate);
}

int EncodeMenuVideo(const std::string& picturePath, const std::string& outputPath, bool isPal) {
    if (Encode(picturePath, outputPath, isPal)) {
        return 0;
    }
    ::unlink(outputPath.c_str());
    return 1;
}

} // namespace morvane::authoring::menus
