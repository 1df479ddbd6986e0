// Decides whether a file is a video this converter can take, and how long it is.
#pragma once

#include <string>

#include "platform/ffmpeg/av_ptr.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

struct SourceInfo {
    bool accepted = false;
    std::string reason;         // why it was refused
    double duration = 0.0;      // seconds; 0.0 when unknown
    int audioChannels = 0;      // of the audio stream that would be converted; 0 without audio
    double displayAspect = 0.0; // the picture's width / height as shown; 0.0 when unknown
};

// Opens `path` for demuxing, local files only: the path is never read as a
// protocol or URL, and playlists inside it cannot reach the network.
// Throws nothing; returns an FFmpeg error code (0 on success).
[[nodiscard]] int OpenInput(const std::string& path, InputFormatPtr& out,
                            const AVIOInterruptCB* interrupt = nullptr);

// The video stream to convert: the default one, else the largest, never a
// cover picture. -1 when there is none.
[[nodiscard]] int PickVideoStream(const AVFormatContext* input);
// The audio stream to convert: the default one, else the first. -1 when none.
[[nodiscard]] int PickAudioStream(const AVFormatContext* input);

// Length in seconds: the container's duration, else the longest stream's; 0.0 when unknown.
[[nodiscard]] double SourceDuration(const AVFormatContext* input);

// Accepts a regular file whose video stream really decodes.
[[nodiscard]] SourceInfo ProbeSource(const std::string& path);

} // namespace morvane::videoconverter
