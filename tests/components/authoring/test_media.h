// Small video files for the tests, made with the ffmpeg program.
#pragma once

#include <string>
#include <vector>

#include "platform/process/process.h"

namespace morvane::authoring::test {

// Runs `ffmpeg -nostdin -hide_banner -loglevel error -y ARGS...`; true when it succeeded.
inline bool RunFfmpeg(const std::vector<std::string>& args) {
    morvane::process::SpawnOptions o;
    o.argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    auto r = morvane::process::RunAndCapture(o);
    return r && r->status.Success();
}

// A clip of `seconds` with a test picture and a tone. With `dvdReady` it is
// already a DVD program stream (NTSC or PAL); otherwise a small MPEG-4 file
// in an MP4 container that needs converting.
inline bool MakeClip(const std::string& path, double seconds, bool pal, bool dvdReady) {
    std::string duration = std::to_string(seconds);
    std::string video =
        dvdReady ? (pal ? "testsrc=size=720x576:rate=25" : "testsrc=size=720x480:rate=30000/1001")
                 : (pal ? "testsrc=size=320x240:rate=25" : "testsrc=size=320x240:rate=30000/1001");
    std::vector<std::string> args{
        "-f", "lavfi", "-i", video + ":duration=" + duration,
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + duration};
    if (dvdReady) {
        for (const char* a : {"-target", pal ? "pal-dvd" : "ntsc-dvd", "-b:v", "1500k"})
            args.emplace_back(a);
    } else {
        for (const char* a : {"-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-b:a", "64k"})
            args.emplace_back(a);
    }
    args.push_back(path);
    return RunFfmpeg(args);
}

// A raw MPEG-4 video stream without container: its length is unknown until
// it has been read through.
inline bool MakeRawClip(const std::string& path, double seconds) {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "testsrc=size=320x240:rate=25:duration=" + std::to_string(seconds), "-c:v",
                      "mpeg4", "-f", "m4v", path});
}

} // namespace morvane::authoring::test
