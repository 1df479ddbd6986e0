// FFmpeg's library messages during an ambrel-cli command ("[mpeg @ 0x...]
// start time for stream 0 is not set ...") go to the diagnostic log, the
// file the build writes its steps to, and not to the terminal, where they
// would break into the progress and the program's own messages; with
// --verbose they are printed on standard error too.
#pragma once

#include <string>

#include "platform/ffmpeg/av_log_route.h"
#include "platform/process/process.h"

namespace morvane::converter::cli {

// "<documents>/Morvane/<program>_log.txt", the diagnostic log of this
// program's builds; empty when no documents folder is known.
std::string DiagnosticLogPath();

class FfmpegMessagesToLog {
public:
    // The log file is opened for appending (its folder made when missing);
    // when it cannot be, the messages are dropped unless `verbose`.
    explicit FfmpegMessagesToLog(bool verbose);
    FfmpegMessagesToLog(const FfmpegMessagesToLog&) = delete;
    FfmpegMessagesToLog& operator=(const FfmpegMessagesToLog&) = delete;

private:
    morvane::process::UniqueFd log_;
    morvane::ffmpeg::AvLogRoute route_;
};

} // namespace morvane::converter::cli
