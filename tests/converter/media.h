// Small generated videos for tests, made with the ffmpeg program.
#pragma once

#include <string>
#include <vector>

namespace morvane::converter::test {

struct Clip {
    double seconds = 1.0;
    std::string size = "160x120";
    int rate = 25;
    bool audio = true;
    std::string codec = "mpeg4"; // quick to encode and decode
    std::string muxer;           // empty: chosen by the file name's extension
};

// Writes the clip to `path` (a test picture and a tone). False on failure.
[[nodiscard]] bool MakeClip(const std::string& path, const Clip& clip = {});

// Runs a program and returns its standard output and error, and its exit code.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};
ToolRun RunTool(const std::vector<std::string>& argv);

} // namespace morvane::converter::test
