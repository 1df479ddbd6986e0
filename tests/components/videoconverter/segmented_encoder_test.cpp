// The encoder of segments side by side, with FFmpeg's real MPEG-2 encoder
// and decoder: the joined stream is one stream in order, every segment can
// be decoded on its own, and stopping or a failing encoder ends it at once.
#include "components/videoconverter/segmented_encoder.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace morvane::videoconverter {
namespace {

using namespace morvane::ffmpeg;
using namespace std::chrono_literals;

constexpr int kWidth = 352;
constexpr int kHeight = 240;
constexpr int kGop = 18;

CodecContextPtr OpenTestEncoder(int64_t firstPicture) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    ctx->width = kWidth;
    ctx->height = kHeight;
    ctx->time_base = {1001, 30000};
    ctx->framerate = {30000, 1001};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->bit_rate = 2000000;
    ctx->rc_max_rate = 9000000;
    ctx->rc_buffer_size = 1835008;
    ctx->gop_size = kGop;
    ctx->max_b_frames = 2;
    ctx->thread_count = 1;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "timecode_frame_start", firstPicture, 0);
    const int ret = avcodec_open2(ctx.get(), codec, &options);
    av_dict_free(&options);
    if (ret < 0)
        throw std::runtime_error("cannot open the test encoder");
    return ctx;
}

// A moving gradient, so every picture differs.
FramePtr Picture(int64_t n) {
    FramePtr f = AllocFrame();
    f->width = kWidth;
    f->height = kHeight;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        throw std::bad_alloc();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(x + 3 * y + 5 * n);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < kHeight / 2; ++y)
            std::memset(f->data[p] + y * f->linesize[p], 128 + p, kWidth / 2);
    f->pts = n;
    return f;
}

struct Coded {
    std::vector<int64_t> pts, dts;
    std::vector<bool> key;
    std::vector<uint8_t> stream; // the packets joined
};

SegmentedEncoder::Options TestOptions(int groupsPerSegment) {
    SegmentedEncoder::Options o;
    o.segmentPictures = groupsPerSegment * kGop;
    o.workers = 2;
    o.bufferBits = 1835008;
    o.maxRate = 9000000;
    return o;
}

Coded EncodeAll(int pictures, SegmentedEncoder::Options options) {
    Coded coded;
    std::mutex progressMutex;
    int64_t furthest = -1;
    options.progress = [&](int64_t upTo) {
        std::lock_guard lock(progressMutex);
        furthest = std::max(furthest, upTo);
    };
    SegmentedEncoder encoder(
        OpenTestEncoder,
        [&](AVPacket* p) {
            coded.pts.push_back(p->pts);
            coded.dts.push_back(p->dts);
            coded.key.push_back((p->flags & AV_PKT_FLAG_KEY) != 0);
            coded.stream.insert(coded.stream.end(), p->data, p->data + p->size);
        },
        options);
    for (int n = 0; n < pictures; ++n)
        EXPECT_TRUE(encoder.Push(Picture(n)).Ok());
    EXPECT_TRUE(encoder.Finish().Ok());
    EXPECT_EQ(encoder.CodedUpTo(), pictures - 1);
    EXPECT_EQ(furthest, pictures - 1);
    EXPECT_EQ(encoder.BufferShortfalls(), 0);
    return coded;
}

// Decodes a joined elementary stream; the pictures' pts in display order.
std::vector<int64_t> Decode(const std::vector<uint8_t>& stream) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    EXPECT_GE(avcodec_open2(ctx.get(), codec, nullptr), 0);
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    PacketPtr packet = AllocPacket();
    FramePtr frame = AllocFrame();
    std::vector<int64_t> shown;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            shown.push_back(static_cast<int64_t>(shown.size()));
            EXPECT_FALSE(frame->decode_error_flags) << "picture " << shown.size();
            av_frame_unref(frame.get());
        }
    };
    const uint8_t* at = stream.data();
    std::size_t left = stream.size();
    while (left > 0) {
        uint8_t* data = nullptr;
        int size = 0;
        const int used =
            av_parser_parse2(parser, ctx.get(), &data, &size, at, static_cast<int>(left),
                             AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        at += used;
        left -= used;
        if (size > 0) {
            packet->data = data;
            packet->size = size;
            EXPECT_GE(avcodec_send_packet(ctx.get(), packet.get()), 0);
            receive();
        }
    }
    uint8_t* data = nullptr;
    int size = 0;
    av_parser_parse2(parser, ctx.get(), &data, &size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                     0);
    if (size > 0) {
        packet->data = data;
        packet->size = size;
        (void)avcodec_send_packet(ctx.get(), packet.get());
        receive();
    }
    (void)avcodec_send_packet(ctx.get(), nullptr);
    receive();
    av_parser_close(parser);
    return shown;
}

struct Split {
    const char* name;
    int pictures;
    int groupsPerSegment;
};

class SegmentTable : public ::testing::TestWithParam<Split> {};

// Pictures in, one MPEG-2 stream out: every picture once, decoding times
// rising, a key picture where each segment starts, and a decoder takes the
// joined stream whole.
TEST_P(SegmentTable, JoinsTheSegmentsIntoOneStream) {
    const Split& s = GetParam();
    const Coded coded = EncodeAll(s.pictures, TestOptions(s.groupsPerSegment));
    ASSERT_EQ(static_cast<int>(coded.pts.size()), s.pictures);
    std::vector<int64_t> sorted = coded.pts;
    std::sort(sorted.begin(), sorted.end());
    for (int n = 0; n < s.pictures; ++n)
        ASSERT_EQ(sorted[n], n);
    for (std::size_t i = 1; i < coded.dts.size(); ++i)
        EXPECT_LT(coded.dts[i - 1], coded.dts[i]) << "packet " << i;
    for (std::size_t i = 0; i < coded.dts.size(); ++i)
        EXPECT_LE(coded.dts[i], coded.pts[i]) << "packet " << i;
    // Packets are in decoding order, and each segment's first is its first
    // picture: a key picture at every segment's start.
    const int segment = s.groupsPerSegment * kGop;
    int64_t first = 0;
    for (std::size_t i = 0; i < coded.pts.size(); ++i) {
        if (coded.pts[i] % segment == 0 && coded.pts[i] >= first) {
            EXPECT_TRUE(coded.key[i]) << "picture " << coded.pts[i];
            first = coded.pts[i] + 1;
        }
    }
    EXPECT_EQ(static_cast<int>(Decode(coded.stream).size()), s.pictures);
}

INSTANTIATE_TEST_SUITE_P(Splits, SegmentTable,
                         ::testing::Values(Split{"FewerThanASegment", 20, 2},
                                           Split{"ExactlyTwoSegments", 72, 2},
                                           Split{"ShortLastSegment", 77, 2},
                                           Split{"ManySegments", 190, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoder's buffer is followed over the joined stream: a buffer far too
// small for these pictures is reported.
TEST(SegmentedEncoder, ReportsPicturesTheDecodersBufferCannotHold) {
    SegmentedEncoder::Options small = TestOptions(2);
    small.bufferBits = 40000;
    small.maxRate = 400000;
    SegmentedEncoder encoder(
        OpenTestEncoder, [](AVPacket*) {}, small);
    for (int n = 0; n < 40; ++n)
        EXPECT_TRUE(encoder.Push(Picture(n)).Ok());
    EXPECT_TRUE(encoder.Finish().Ok());
    EXPECT_GT(encoder.BufferShortfalls(), 0);
}

// An encoder that cannot be opened fails the whole sequence, from Push or
// Finish, without waiting on the other worker.
TEST(SegmentedEncoder, AFailingSegmentFailsTheSequence) {
    auto open = [](int64_t first) -> errors::Result<CodecContextPtr> {
        if (first > 0)
            return errors::Fail("no encoder for the second segment");
        return OpenTestEncoder(first);
    };
    SegmentedEncoder encoder(
        open, [](AVPacket*) {}, TestOptions(1));
    errors::Status status;
    for (int n = 0; n < 200 && status.Ok(); ++n)
        status = encoder.Push(Picture(n));
    if (status.Ok())
        status = encoder.Finish();
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Message(), "no encoder for the second segment");
}

// Stopping from another thread while the caller waits for a worker ends
// the wait at once; nothing more is handed out.
TEST(SegmentedEncoder, StoppingEndsAWaitAtOnce) {
    int handedOut = 0;
    SegmentedEncoder::Options one = TestOptions(1);
    one.workers = 1;
    auto slowOpen = [](int64_t first) {
        std::this_thread::sleep_for(first > 0 ? 0ms : 2s); // the first segment stays busy
        return OpenTestEncoder(first);
    };
    SegmentedEncoder encoder(
        slowOpen, [&](AVPacket*) { ++handedOut; }, one);
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        encoder.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 3 * kGop; ++n) // the second segment waits for the first
        EXPECT_TRUE(encoder.Push(Picture(n)).Ok());
    EXPECT_TRUE(encoder.Finish().Ok());
    const auto waited = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_LT(waited, 1500ms);
    EXPECT_EQ(handedOut, 0);
}

} // namespace
} // namespace morvane::videoconverter
