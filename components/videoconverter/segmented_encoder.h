// Encodes one picture sequence on several threads at once. The sequence is
// cut into segments of whole groups of pictures; each segment is encoded
// from scratch by a fresh single-threaded encoder on one of the workers, and
// the coded pictures come out in order, as one stream.
//
// Why: FFmpeg's MPEG-2 encoder gains next to nothing from its slice threads
// on DVD-sized pictures (each picture is handed out and gathered back three
// times, and much of the work is serial), so on small sources it is the one
// stage that holds up the rest. Two whole encoders keep two cores busy.
//
// Each segment starts a closed group of pictures with a sequence header.
// An encoder of a later segment cannot know what the segment before it left
// in the decoder's buffer (the caller's encoders assume half of it); whether
// the joined stream keeps that buffer from running dry is checked picture by
// picture as it is handed out (`BufferShortfalls`).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "components/videoconverter/bounded_queue.h"
#include "platform/errors/result.h"
#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

class SegmentedEncoder {
public:
    // Opens a fresh encoder for a segment whose first picture is number
    // `firstPicture` of the whole sequence.
    using OpenEncoder =
        std::function<errors::Result<ffmpeg::CodecContextPtr>(int64_t firstPicture)>;
    // Takes each coded picture, in decoding order, on the thread that calls
    // Push or Finish.
    using PacketSink = std::function<void(AVPacket*)>;
    // Told how far the sequence has come (see CodedUpTo), from any thread,
    // as often as it moves on. Two threads may tell it at once, so a figure
    // may arrive after a greater one: keep the greatest.
    using ProgressSink = std::function<void(int64_t codedUpTo)>;

    struct Options {
        int segmentPictures = 144; // whole groups of pictures
        int workers = 2;
        // The decoder's buffer: its size and the most it fills per second.
        int64_t bufferBits = 0;
        int64_t maxRate = 0;
        double frameRate = 30000.0 / 1001.0;
        ProgressSink progress; // may be empty
    };

    SegmentedEncoder(OpenEncoder open, PacketSink sink, Options options);
    SegmentedEncoder(const SegmentedEncoder&) = delete;
    SegmentedEncoder& operator=(const SegmentedEncoder&) = delete;
    // Stops the workers; what was not handed out yet is dropped.
    ~SegmentedEncoder();

    // The next picture, its pts counted in pictures. Hands out finished
    // segments; waits while every worker is busy and has its segment's
    // pictures. An encoder's failure is returned here (or from Finish).
    [[nodiscard]] errors::Status Push(ffmpeg::FramePtr picture);
    // No more pictures: waits for every segment and hands out the rest.
    [[nodiscard]] errors::Status Finish();
    // Wakes every waiting thread; Push and Finish return at once from now on.
    void Cancel();

    // The pts of the last picture handed to an encoder, with every picture
    // before it (-1 before the first): how far the sequence has come.
    [[nodiscard]] int64_t CodedUpTo() const;
    // Pictures handed out for which the decoder's buffer would hold fewer
    // bits than the picture has.
    [[nodiscard]] int64_t BufferShortfalls() const { return shortfalls_; }

private:
    struct Segment {
        explicit Segment(int64_t first, std::size_t pictures) : first(first), queue(pictures) {}
        int64_t first;     // number of the segment's first picture
        int64_t count = 0; // pictures pushed so far
        BoundedQueue<ffmpeg::FramePtr> queue;
        // Filled by the worker under mutex_.
        std::vector<ffmpeg::PacketPtr> packets;
        int64_t lastCoded = -1;
        bool done = false;
        std::optional<errors::Failure> failure; // why its encoder failed
        std::exception_ptr error;               // what it threw (out of memory)
    };

    void Work();
    [[nodiscard]] errors::Status Encode(Segment& segment);
    // Hands out the oldest segments that are done; with `wait`, waits for
    // the oldest one first. False once cancelled; a failure when the oldest
    // segment failed.
    [[nodiscard]] errors::Result<bool> HandOut(bool wait);
    void Deliver(AVPacket* packet);

    OpenEncoder open_;
    PacketSink sink_;
    Options options_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Segment>> inFlight_; // oldest first, owned by the caller
    std::deque<std::shared_ptr<Segment>> waiting_;  // not yet taken by a worker
    bool cancelled_ = false;
    bool closing_ = false;
    std::vector<std::thread> workers_;

    std::shared_ptr<Segment> filling_; // the segment pictures go to now
    int64_t nextPicture_ = 0;
    int64_t codedUpTo_ = -1; // under mutex_

    // The decoder's buffer, followed over the handed-out pictures.
    double bufferLevel_ = 0.0;
    int64_t shortfalls_ = 0;
};

} // namespace morvane::videoconverter
