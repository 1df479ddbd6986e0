// Test inputs for burning: a small DVD-Video folder made with ffmpeg and
// dvdauthor, temporary folders, and checks of written images with the DVD
// tools and libdvdread/libdvdnav.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "components/burnengine/engine.h"

namespace morvane::testing {

// A DVD-Video folder (AUDIO_TS and VIDEO_TS) with two NTSC titles of two
// seconds. Made once per build tree and shared by every test process
// (guarded by a lock file); returns the folder that holds VIDEO_TS.
std::string DvdFixtureFolder();

// A fresh folder removed with all its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Copies a folder tree (files and folders only).
void CopyTree(const std::string& from, const std::string& to);

// Runs a program (no shell) and returns its standard output and error.
std::string RunTool(const std::vector<std::string>& argv, int* exitCode = nullptr);

// The "Title: NN" lines of lsdvd on a folder or an image.
std::vector<std::string> LsdvdTitles(const std::string& source);

// What a DVD player library sees in an image: the title count from
// libdvdread, whether libdvdnav opens it, and whether the first blocks of
// title 1's video can be read.
struct PlayerCheck {
    int titles = -1;
    bool navOpens = false;
    int navTitles = -1;
    bool readsTitleBlocks = false;
};
PlayerCheck CheckWithPlayerLibraries(const std::string& image);

// Collects the engine's events until a write or erase ends (or a generous
// safety limit passes, which fails the test).
struct EventLog {
    std::vector<burnengine::WriteStatusEvent> writes;
    std::vector<burnengine::EraseStatusEvent> erases;
    void Attach(burnengine::TDVDEngineX& engine);
    bool WriteEnded() const;
    bool EraseEnded() const;
};
bool PumpUntil(burnengine::TDVDEngineX& engine, const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(120));

} // namespace morvane::testing
