// The stages of one conversion run and what they share: a run's own
// header, for the files that make up the run (conversion.cpp, stream_copy.cpp).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "components/videoconverter/audio_track.h"
#include "components/videoconverter/bounded_queue.h"
#include "components/videoconverter/codec_setup.h"
#include "components/videoconverter/conversion.h"
#include "components/videoconverter/file_io.h"
#include "components/videoconverter/segmented_encoder.h"
#include "components/videoconverter/source_file.h"
#include "components/videoconverter/timeline.h"
#include "platform/errors/result.h"
#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

inline constexpr int kAudioRate = 48000;
// Frames waiting between two stages. A few are enough to keep every stage
// busy; more would only cost memory (a decoded 1080p frame is 3 MB).
inline constexpr std::size_t kQueueDepth = 4;
// Where the source has audio but it has stopped (or has a long gap), silence
// keeps the AC-3 track this close behind the pictures so the multiplex stays
// interleaved.
inline constexpr int64_t kAudioLagLimit = 5 * kAudioRate;
inline constexpr int64_t kAudioLagFill = 1 * kAudioRate;

struct RawItem {
    FramePtr frame;     // null: the video has ended
    int64_t endPts = 0; // with a null frame: where the output ends (source time base)
    int64_t frames = 0; // with a null frame: how many DVD frames the output has
};

// Everything one run owns. The reader runs on the run's own thread, the
// filter and encoder stages on two more.
struct Conversion::Pipeline {
    Pipeline(Conversion& owner, FileIo& file)
        : owner(owner), job(owner.job_), file(file), mender(2, false) {}
    // The output context writes through `file`, which is not its own.
    ~Pipeline() {
        if (output)
            output->pb = nullptr;
    }

    Conversion& owner;
    const ConversionJob& job;
    FileIo& file;

    SourceFile input;
    int videoIndex = -1;
    int audioIndex = -1;
    CodecContextPtr videoDecoder;
    CodecContextPtr audioDecoder;
    OutputFormatPtr output;
    CodecContextPtr videoEncoder;
    std::unique_ptr<AudioTrack> audio;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;

    // The encoders of segments, while the video is encoded on several threads.
    std::mutex segmentsMutex;
    SegmentedEncoder* segments = nullptr;

    BoundedQueue<RawItem> raw{kQueueDepth};
    BoundedQueue<FramePtr> filtered{kQueueDepth};
    std::mutex audioMutex;
    std::deque<PacketPtr> audioPackets;

    std::mutex errorMutex;
    std::string error;
    int errorNumber = 0;

    // Reader state, in the source streams' time bases.
    int64_t videoOrigin = 0;
    int64_t audioOrigin = 0;
    int64_t nextVideoTs = AV_NOPTS_VALUE;
    int64_t defaultVideoDuration = 1;
    int64_t videoEnd = 0;       // end of the last picture, relative, video time base
    double audioEndSeconds = 0; // end of the last audio frame, relative
    double spanSeconds = -1;    // length of the chosen span; < 0: to the end
    bool spanEnded = false;
    int undecodable = 0;
    int64_t picturesDecoded = 0;
    // Gaps and jumps of the source's timeline, closed as they come.
    TimelineMender mender;

    // Stream copy: where the copied streams start (video time base), and
    // whether the sound is copied too.
    int64_t copyOrigin = 0;
    bool copyAudio = false;
    int64_t lastCopiedSound = AV_NOPTS_VALUE; // relative, sound time base
    int64_t soundLead = 0;       // first picture shown after the first decoded (1/48000 s)
    int64_t copiedSoundLead = 0; // the same in the copied sound's time base
    std::string route;           // what was copied, for the log

    void Fail(const std::string& message, int number) {
        // Once asked to stop, reads and writes fail on purpose: not an error.
        if (Stopping())
            return StopAll();
        {
            std::lock_guard lock(errorMutex);
            if (error.empty()) {
                error = message;
                errorNumber = number;
            }
        }
        StopAll();
    }
    void StopAll() {
        owner.cancel_ = true;
        raw.Cancel();
        filtered.Cancel();
        std::lock_guard lock(segmentsMutex);
        if (segments)
            segments->Cancel();
    }
    bool Failed() {
        std::lock_guard lock(errorMutex);
        return !error.empty();
    }
    bool Stopping() const { return owner.cancel_.load(); }

    // An FFmpeg call's outcome. A failure is kept at once as the run's
    // error, with the errno value behind it (a full disk, a file that may
    // not be read), and stops the run.
    errors::Status Check(int ret, const std::string& what) {
        if (ret >= 0)
            return {};
        std::string message = what + ": " + ErrorText(ret);
        Fail(message, ErrnoOf(ret));
        return errors::Fail(std::move(message));
    }

    // Runs one stage: the failure it returns, or what it throws (out of
    // memory, a broken invariant), stops the run and becomes its error
    // unless one came first.
    template <typename F> void Guarded(F&& stage) {
        try {
            if (const errors::Status done = stage(); !done)
                Fail(done.Message(), 0);
        } catch (const std::bad_alloc&) {
            Fail("out of memory", ENOMEM);
        } catch (const std::exception& e) {
            Fail(e.what(), 0);
        }
    }

    [[nodiscard]] errors::Status OpenSource();
    [[nodiscard]] errors::Status StartOutput();
    [[nodiscard]] errors::Status SetUp();
    [[nodiscard]] errors::Status ReadAll();
    // Copies a DVD-ready video stream untouched (and its sound where it is
    // DVD-ready too, else the sound is encoded). Why it cannot, when it
    // cannot; empty when it was copied (or the run was stopped).
    [[nodiscard]] errors::Result<std::string> CopyAll();
    // `mended`: the packet's timestamps are already on the mended timeline.
    [[nodiscard]] errors::Status CopySound(AVPacket* packet, AVFrame* frame, bool mended = false);
    [[nodiscard]] errors::Status FilterAll();
    [[nodiscard]] errors::Status EncodeAll();
    [[nodiscard]] errors::Status FinishFile();

    [[nodiscard]] errors::Status DecodeVideo(const AVPacket* packet, AVFrame* frame);
    [[nodiscard]] errors::Status DecodeAudio(const AVPacket* packet, AVFrame* frame);
    [[nodiscard]] errors::Status TakePicture(AVFrame* frame);
    [[nodiscard]] errors::Status TakeSound(AVFrame* frame);
    [[nodiscard]] errors::Status EndOfSource();
    [[nodiscard]] errors::Status EncodeInSegments(int workers);
    [[nodiscard]] errors::Status EncodePicture(AVFrame* frame);
    void PrepareForEncoder(AVFrame* frame) const;
    void ReportProgress(int64_t pts);
    [[nodiscard]] errors::Status WritePacket(AVPacket* packet, AVRational timeBase,
                                             AVStream* stream);
    [[nodiscard]] errors::Status WriteAudioPackets();
};

} // namespace morvane::videoconverter
