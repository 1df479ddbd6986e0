// How fast the engine writes a DVD-Video image onto a pseudo-drive, against
// genisoimage writing the same image straight into a file. Prints figures and
// their ratio; asserts nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/burnengine/engine.h"
#include "components/burnengine/libburn_library.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace morvane;

// A larger DVD folder: one title of SECONDS seconds.
std::string MakeLargeDvd(const testing::TempDir& tmp, int seconds) {
    // Produces an NTSC DVD MPEG-2 file from generated test video and a sine tone, both `seconds`
    // long.
    std::string mpg = tmp.File("title.mpg");
    testing::RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi",
                      "-i", "testsrc2=size=720x480:rate=30000/1001:d=" + std::to_string(seconds),
                      "-f", "lavfi", "-i", "sine=d=" + std::to_string(seconds), "-target",
                      "ntsc-dvd", "-y", mpg});
    ::setenv("VIDEO_FORMAT", "NTSC", 1);
    testing::RunTool({"dvdauthor", "-o", tmp.File("dvd"), "-t", mpg});
    // The second run writes the disc's table of contents for the title added by the first.
    testing::RunTool({"dvdauthor", "-o", tmp.File("dvd"), "-T"});
    return tmp.File("dvd/VIDEO_TS");
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main() {
    testing::TempDir tmp;
    std::string videoTs = MakeLargeDvd(tmp, 30);
    const int rounds = 3;

    // Each timed round includes building the tool and opening the image stream, then copies it
    // into a file in 1 MiB reads until Read returns 0 or less.
    double direct = 0;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        burnengine::ImageTool tool;
        auto opened = burnengine::ImageStream::Open(tool, videoTs, "BENCH");
        if (!opened) {
            std::fprintf(stderr, "cannot make the image: %s\n", opened.Message().c_str());
            return 1;
        }
        std::unique_ptr<burnengine::ImageStream> stream = std::move(*opened);
        std::vector<unsigned char> buffer(1 << 20);
        std::FILE* out = std::fopen(tmp.File("direct.iso").c_str(), "wb");
        for (long n; (n = stream->Read(buffer.data(), static_cast<long>(buffer.size()))) > 0;)
            std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out);
        std::fclose(out);
        // Checked after the last read, so a failure the image tool reports only at its end still
        // stops the bench.
        if (auto finished = stream->Finish(); !finished) {
            std::fprintf(stderr, "image stream failed: %s\n", finished.Message().c_str());
            return 1;
        }
        direct += Seconds(start);
    }
    // The size of the last direct image serves as the byte count for both rates.
    double bytes = static_cast<double>(fs::file_size(tmp.File("direct.iso")));

    double engineTime = 0;
    for (int i = 0; i < rounds; ++i) {
        // Removed so that every round writes into a fresh file.
        fs::remove(tmp.File("pseudo.iso"));
        burnengine::TDVDEngineX engine;
        burnengine::EngineOptions options;
        options.scanDrives = false;
        options.pseudoDrives.push_back({tmp.File("pseudo.iso"), 0});
        // No drive scan, so the pseudo-drive is the only device and GetDevice(0) returns it.
        engine.Initialize(false, options);
        testing::EventLog log;
        log.Attach(engine);
        auto image = engine.CreateDataImage();
        image->AddDVDVideoLayout(videoTs);
        // Started after setup and layout, so the engine time covers only the write up to its end
        // event, while the direct time also includes opening the stream.
        auto start = Clock::now();
        if (!image->WriteDisc(engine.GetDevice(0)) ||
            !testing::PumpUntil(engine, [&] { return log.WriteEnded(); }) ||
            log.writes.back().status != burnengine::kWriteFinished) {
            std::fprintf(stderr, "engine write failed\n");
            return 1;
        }
        engineTime += Seconds(start);
    }

    // The rate is the size times rounds over total time: a 60 MiB image written 3 times in 1.5 s
    // gives 120 MiB/s.
    double mb = bytes / 1048576.0;
    std::printf("image size                      %8.1f MiB\n", mb);
    std::printf("genisoimage stream into a file  %8.1f MiB/s  (%.3f s)\n", mb * rounds / direct,
                direct / rounds);
    std::printf("engine onto a pseudo-drive      %8.1f MiB/s  (%.3f s)\n", mb * rounds / engineTime,
                engineTime / rounds);
    // A ratio above 1 means the engine took longer than streaming the image into a file.
    std::printf("engine time / stream time       %8.2f\n", engineTime / direct);
    return 0;
}
