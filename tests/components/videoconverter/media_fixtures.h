// Test media: small inputs generated with the ffmpeg program, the facts of a
// converted file read back with libavformat, and the real dvdauthor run on it.
#pragma once

#include <string>
#include <vector>

#include "components/videoconverter/transcoder.h"

namespace morvane::videoconverter::testing {

struct ToolResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs a program found on PATH, without a shell; `env` entries ("NAME=value") are added.
ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// A folder shared by the tests of this build for generated inputs.
std::string MediaFolder();

// Generates `name` in MediaFolder() with `ffmpeg -y <args> <file>` unless it
// is already there; returns its path. Fails the test when ffmpeg fails.
std::string Generated(const std::string& name, const std::vector<std::string>& ffmpegArgs);

// A fresh empty folder for one test's outputs.
std::string FreshFolder(const std::string& tag);

struct StreamFacts {
    std::string codec;
    int width = 0, height = 0;
    int frameRateNum = 0, frameRateDen = 0;
    std::string pixelFormat;
    int sampleRate = 0, channels = 0;
    double start = 0.0;  // first timestamp, seconds
    double end = 0.0;    // latest timestamp plus its duration
    double length = 0.0; // sum of the packets' durations (one picture or sound frame each)
    int maxGop = 0;      // longest run of pictures from one key frame to the next
};

struct FileFacts {
    bool readable = false;
    std::string format;
    double start = 0.0; // the container's start time
    std::vector<StreamFacts> video;
    std::vector<StreamFacts> audio;
    int mpeg2AspectCode = 0; // aspect_ratio_information of the first sequence header
};

FileFacts ReadFacts(const std::string& path);

// Mean Y, U and V (8-bit) over a rectangle of the first decoded picture of a
// 4:2:0 video; all -1 when it cannot be read.
struct Colour {
    double y = -1, u = -1, v = -1;
};
Colour MeanColour(const std::string& path, int x, int y, int width, int height);

// Source duration as libavformat reports it.
double MediaDuration(const std::string& path);

// Waits for a started conversion to end and returns its last progress; the
// progress of each poll while it ran goes to `seen` when given.
Transcoder::Progress WaitForEnd(Transcoder& t, std::vector<double>* seen = nullptr);

// Runs dvdauthor on an MPEG program stream as a one-title disc; returns its
// complete output and exit code of the title step and the table-of-contents step.
ToolResult AuthorDisc(const std::string& mpeg, bool pal, const std::string& folder);

} // namespace morvane::videoconverter::testing
