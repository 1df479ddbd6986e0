// Opening the codecs of a conversion: the decoders of a source, and the
// MPEG-2 encoder of a title with the settings measured for it.
#pragma once

#include <cstdint>
#include <string>

#include "components/videoconverter/dvd_format.h"
#include "platform/errors/result.h"
#include "platform/ffmpeg/av_ptr.h"

struct AVStream;

namespace morvane::videoconverter {

// The errno value inside an FFmpeg error code, 0 for FFmpeg's own codes.
[[nodiscard]] int ErrnoOf(int averror);

// An FFmpeg call's outcome: a failure naming `what` and FFmpeg's reason.
// Out of memory is thrown (std::bad_alloc).
[[nodiscard]] errors::Status AvStatus(int ret, const std::string& what);

// Frame threads of the video decoder: one per core and two more. With
// FFmpeg's own choice (one more) the decoder threads often all wait on each
// other's reference rows while the scaling and encoding stages have nothing
// to do: on two cores, a grainy 1080p clip with B-pictures left 4 % of the
// cores' time idle (0.95 core-seconds in 11.5 s). One more thread cut that
// by a third (0.64) and the wall time by 2-4 %, at the same CPU time and
// with the same pictures, for 15 MB more; another one measured no better.
[[nodiscard]] int VideoDecoderThreads();

// An opened decoder of the stream, on `threads` threads.
[[nodiscard]] errors::Result<ffmpeg::CodecContextPtr> OpenDecoder(const AVStream* st, int threads);

// Pictures in a segment encoded on its own, when the video is encoded on
// several threads: eight groups of pictures (4.8 s). Shorter segments cost
// picture quality where each encoder starts afresh (-0.06 dB at 6 s on
// 480p), longer ones memory: each worker can have a whole segment of
// pictures waiting for it.
inline constexpr int kGroupsPerSegment = 8;

// Whole encoders running side by side, one per core, up to two. Constant
// rate video stays with one encoder: its rate control must follow the
// decoder's buffer without a break.
[[nodiscard]] int VideoEncoderWorkers(const DvdFormat& f);

// An encoder of the whole sequence (`segmentStart` < 0, with slice threads)
// or of the segment that starts at picture `segmentStart`, alone on its
// thread.
[[nodiscard]] errors::Result<ffmpeg::CodecContextPtr> OpenVideoEncoder(const DvdFormat& f,
                                                                       int64_t segmentStart = -1);

} // namespace morvane::videoconverter
