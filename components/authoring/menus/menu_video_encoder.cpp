/*
 * Turns one still picture into a DVD menu program stream. Encode creates the "dvd" muxer and its
 * single video stream, decodes the picture's first frame, opens an MPEG-2 encoder set to DVD
 * limits, copies its parameters to the stream and converts the picture to 720 x H YUV 4:2:0. It
 * then opens the file, writes the header, sends the same frame kMenuVideoFrames times while
 * WritePackets stamps each packet with MenuFrameTimestamp, drains the encoder and closes the file.
 * EncodeMenuVideo wraps this: it turns exceptions into an error text and deletes the output after
 * any failure. ReadWideAspect separately reads the shape back from an existing MPEG-2 file.
 */
#include "components/authoring/menus/menu_video_encoder.h"

#include <cstring>
#include <fstream>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::authoring::menus {

using namespace morvane::ffmpeg;

namespace {

constexpr int kMenuWidth = 720;
constexpr double kNtscFrameRate = 29.970029970029973;
constexpr double kPalFrameRate = 25.0;
// DVD-Video limits: video at most 9.8 Mbit/s through a 224 KiB buffer, the
// program stream at 10.08 Mbit/s.
constexpr int64_t kDvdMaxVideoRate = 9800000;
// 224 KiB expressed in bits, 1835008, the unit rc_buffer_size takes.
constexpr int kDvdVideoBufferBits = 224 * 1024 * 8;
constexpr int64_t kDvdMuxRate = 10080000;

// The pixel shape that gives the frame its display aspect: 16:9 or 4:3 over
// 720 x 480 or 720 x 576. The encoder writes the matching aspect code (3 or 2).
AVRational SampleAspect(MenuVideoFormat format) {
    // Pixel width over pixel height, times 720 / H, gives the display aspect. PAL 16:9 gives 720 x
    // 64/45 = 1024 over 576, which is 16:9; NTSC 4:3 gives 720 x 8/9 = 640 over 480, which is 4:3.
    if (format.wide)
        return format.isPal ? AVRational{64, 45} : AVRational{32, 27};
    return format.isPal ? AVRational{16, 15} : AVRational{8, 9};
}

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
    // io is declared before input, so input is destroyed first; the demuxer must be gone before
    // the I/O context it reads from.
    AvioContextPtr io(rawIo);
    AVFormatContext* rawInput = avformat_alloc_context();
    if (rawInput == nullptr) {
        return nullptr;
    }
    // Because pb is set before avformat_open_input, the demuxer reads through this context and
    // does not close it, which is why io keeps ownership.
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
        // Packets of other streams are released and skipped; running out of packets before one of
        // stream 0 arrives is a failure.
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
    // EAGAIN means the decoder wants more input. A null packet starts draining, which makes the
    // decoder give up the frame it holds.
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
    // The scaler stretches the whole picture to 720 x height without keeping its aspect,
    // converting from whatever pixel format the decoder produced.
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

CodecContextPtr OpenEncoder(const AVFormatContext& output, MenuVideoFormat format) {
    const bool isPal = format.isPal;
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
    // The time base is one frame, 1/25 for PAL and 1001/30000 for NTSC. A frame pts of k therefore
    // counts frames, and framerate is the inverse, 25 or 30000/1001.
    c.time_base = isPal ? AVRational{1, 25} : AVRational{1001, 30000};
    c.framerate = av_inv_q(c.time_base);
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.bit_rate = 2500000;
    c.sample_aspect_ratio = SampleAspect(format);
    // Stated in the sequence header; without them it claims 104.9 Mbit/s.
    c.rc_max_rate = kDvdMaxVideoRate;
    c.rc_buffer_size = kDvdVideoBufferBits;
    // Every frame at quantiser 1.
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = 1;
    c.qmin = 1;
    c.qmax = 1;
    c.max_qdiff = 3;
    // A fresh context holds 0 here, so the decoder buffer starts three quarters full: 1835008 * 3
    // / 4 = 1376256 bits.
    if (c.rc_initial_buffer_occupancy == 0) {
        c.rc_initial_buffer_occupancy = c.rc_buffer_size * 3 / 4;
    }
    c.thread_count = 1;
    c.strict_std_compliance = 0;
    c.has_b_frames = 0;
    c.intra_dc_precision = 0;
    // When the container stores codec headers out of band, the encoder must be told so before it
    // is opened.
    if (output.oformat->flags & AVFMT_GLOBALHEADER) {
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    Dictionary options;
    options.Set("rc_eq", "tex^qComp");
    options.Set("motion_est", "epzs");
    if (avcodec_open2(context.get(), encoder, options.Out()) < 0) {
        return nullptr;
    }
    return context;
}

// Copies what the encoder tells about its stream (for example its buffer
// size) to the muxer, which sizes the program stream by it.
bool DescribeStream(AVStream& stream, const AVCodecContext& encoder) {
    // This must run before avformat_write_header, which reads the stream's parameters to build the
    // program stream headers.
    if (avcodec_parameters_from_context(stream.codecpar, &encoder) < 0) {
        return false;
    }
    stream.time_base = encoder.time_base;
    stream.sample_aspect_ratio = encoder.sample_aspect_ratio;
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
// from `*written`. Without B-pictures every frame is decoded when it is
// shown, so its decoding time is its presentation time.
bool WritePackets(AVFormatContext& output, AVCodecContext& encoder, AVPacket& packet, bool isPal,
                  int* written) {
    for (;;) {
        const int result = avcodec_receive_packet(&encoder, &packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        packet.stream_index = 0;
        // MenuFrameTimestamp counts in 90 kHz ticks, the program stream's clock, rather than in
        // the encoder's one-frame time base. For PAL, frame 2 gets pts 7200 and a duration of
        // 3600.
        packet.pts = MenuFrameTimestamp(*written, isPal);
        packet.dts = packet.pts;
        packet.duration = MenuFrameTimestamp(*written + 1, isPal) - packet.pts;
        ++*written;
        if (av_interleaved_write_frame(&output, &packet) < 0) {
            return false;
        }
    }
}

// Stores the reason when the caller asked for one and returns false, so every failure path is a
// single return Fail(...).
bool Fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

bool Encode(const std::string& picturePath, const std::string& outputPath, MenuVideoFormat format,
            const std::atomic<bool>* stop, std::string* error) {
    const bool isPal = format.isPal;
    const int height = isPal ? 576 : 480;

    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, "dvd", nullptr) < 0) {
        return Fail(error, "the DVD stream writer is missing");
    }
    OutputFormatPtr output(rawOutput);
    output->max_delay = 700000;
    if (av_opt_set_int(output->priv_data, "preload", 500000, 0) < 0 ||
        av_opt_set_int(output->priv_data, "muxrate", kDvdMuxRate, 0) < 0) {
        return Fail(error, "the DVD stream writer refuses its settings");
    }
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr) {
        return Fail(error, "out of memory");
    }

    FramePtr picture = DecodePicture(picturePath);
    if (!picture) {
        return Fail(error, "the menu picture cannot be read");
    }
    CodecContextPtr encoder = OpenEncoder(*output, format);
    if (!encoder || !DescribeStream(*stream, *encoder)) {
        return Fail(error, "the MPEG-2 encoder cannot be opened");
    }
    FramePtr frame = ConvertPicture(*picture, height);
    if (!frame) {
        return Fail(error, "the menu picture cannot be converted");
    }
    frame->quality = 0;
    frame->pict_type = AV_PICTURE_TYPE_NONE;

    // The file is opened only now, after every step that can fail without touching it, so an
    // unreadable picture or a missing encoder leaves nothing on disk.
    if (const int opened = avio_open(&output->pb, LiteralUrl(outputPath).c_str(), AVIO_FLAG_WRITE);
        opened < 0) {
        return Fail(error, ErrorText(opened) + " while writing the menu video");
    }
    if (const int written = avformat_write_header(output.get(), nullptr); written < 0) {
        return Fail(error, ErrorText(written) + " while writing the menu video");
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return Fail(error, "out of memory");
    }
    int written = 0;
    for (int k = 0; k < kMenuVideoFrames; ++k) {
        // The stop flag is read once before each frame, so a stop takes effect between frames.
        if (stop != nullptr && stop->load()) {
            return Fail(error, "stopped");
        }
        // pts counts frames in the encoder's time base; the packets get their 90 kHz times in
        // WritePackets.
        frame->pts = k;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0 ||
            !WritePackets(*output, *encoder, *packet, isPal, &written)) {
            return Fail(error, "the menu video cannot be encoded or written");
        }
    }
    // The encoder holds nothing back without B-frames; draining only confirms it.
    if (avcodec_send_frame(encoder.get(), nullptr) < 0 ||
        !WritePackets(*output, *encoder, *packet, isPal, &written)) {
        return Fail(error, "the menu video cannot be encoded or written");
    }
    if (av_write_trailer(output.get()) < 0) {
        return Fail(error, "the menu video cannot be finished");
    }
    if (const int closed = avio_closep(&output->pb); closed < 0) {
        return Fail(error, ErrorText(closed) + " while writing the menu video");
    }
    return true;
}

} // namespace

// k * 90000 is an int product taken before the division, which holds for any k below about 23860.
// PAL frame 5 gives 450000 / 25 = 18000.
int64_t MenuFrameTimestamp(int k, bool isPal) {
    const double rate = isPal ? kPalFrameRate : kNtscFrameRate;
    return static_cast<int64_t>(k * 90000 / rate);
}

std::optional<bool> ReadWideAspect(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only the first 1 MiB is searched. gcount gives the bytes actually read, which is 0 when the
    // file cannot be opened, and that falls through to nullopt.
    std::vector<char> head(1 << 20);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const size_t size = static_cast<size_t>(in.gcount());
    auto byte = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    // The bound i + 8 <= size keeps byte(i + 7) inside what was read.
    for (size_t i = 0; i + 8 <= size; ++i) {
        if (byte(i) == 0 && byte(i + 1) == 0 && byte(i + 2) == 1 && byte(i + 3) == 0xB3) {
            // In an MPEG-2 sequence header, the start code 00 00 01 B3 is followed by 12 bits of
            // width and 12 bits of height, so the aspect code is the high nibble of the eighth
            // byte.
            const int aspect = byte(i + 7) >> 4;
            if (aspect == 3) {
                return true;
            }
            if (aspect == 2) {
                return false;
            }
            // Only the first sequence header counts; any other aspect code gives nullopt rather
            // than a further search.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int EncodeMenuVideo(const std::string& picturePath, const std::string& outputPath,
                    MenuVideoFormat format, const std::atomic<bool>* stop, std::string* error) {
    // Any exception from Encode is reported as out of memory. On every failure, a stop included,
    // the output path is unlinked whether or not the file was ever created.
    try {
        if (Encode(picturePath, outputPath, format, stop, error)) {
            return 0;
        }
    } catch (...) {
        (void)Fail(error, "out of memory");
    }
    ::unlink(outputPath.c_str());
    return 1;
}

} // namespace morvane::authoring::menus
