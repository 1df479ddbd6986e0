// Decides whether a file is a video this converter can take, and how long
// the converted title will be.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ffmpeg/av_ptr.h"
#include "components/videoconverter/file_identity.h"
#include "components/videoconverter/source_file.h"
#include "components/videoconverter/stream_copy_rules.h"
#include "components/videoconverter/stream_snapshot.h"

namespace morvane::videoconverter {

using namespace morvane::ffmpeg;

struct SourceInfo {
    bool accepted = false;
    std::string reason;      // why it was refused
    double duration = 0.0;   // seconds the conversion will last; 0.0 when unknown
    int audioChannels = 0;   // of the audio stream that would be converted; 0 without audio
    bool mpeg2Video = false; // the video stream is MPEG-2 (it may then be copied)
    // What reading the file's streams found, so that the conversion opens
    // it without reading ahead again (null when the file cannot use it).
    std::shared_ptr<const StreamSnapshot> streams;
    double displayAspect = 0.0; // the picture's width / height as shown; 0.0 when unknown
    // What decides whether the streams are copied, and how large a copy is:
    // the first sequence header of an MPEG-2 video, the sound stream that
    // would be converted, the file's size in bytes.
    std::optional<Mpeg2Sequence> sequence;
    std::optional<SoundStream> sound;
    int64_t fileBytes = 0;
    FileIdentity file; // the file these facts are about
};

// The video stream to convert: the default one, else the largest, never a
// cover picture. -1 when there is none.
[[nodiscard]] int PickVideoStream(const AVFormatContext* input);
// The audio stream to convert: the default one, else the first. -1 when none.
[[nodiscard]] int PickAudioStream(const AVFormatContext* input);

// Length in seconds: the container's duration, else the longest stream's; 0.0 when unknown.
[[nodiscard]] double SourceDuration(const AVFormatContext* input);

// Accepts a regular file whose video stream really decodes. The answer for
// a file is kept for the life of the process and given again while the
// file keeps its identity (device, inode, size and modification time).
[[nodiscard]] SourceInfo ProbeSource(const std::string& path);

// Looks at the file again whatever was found before.
[[nodiscard]] SourceInfo ProbeSourceAfresh(const std::string& path);

} // namespace morvane::videoconverter
