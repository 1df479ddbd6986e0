// A DVD-ready source converted both ways: its video stream copied untouched,
// and encoded as any other source is; three times each, alternating. Prints
// "wall cpu route" of the best run of each (the copy first): a run of a
// twentieth of a second is easily slowed by anything else on the machine.
//
// usage: copy_bench SOURCE OUTPUT_FOLDER [pal]
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "components/videoconverter/transcoder.h"

using namespace morvane::videoconverter;

namespace {

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

struct Run {
    double wall = 0.0;
    double cpu = 0.0;
    std::string route;
};

bool Convert(const std::string& source, const std::string& output, bool pal, bool copy, Run& best) {
    Transcoder t;
    if (!t.Open(source)) {
        std::fprintf(stderr, "copy_bench: %s: %s\n", source.c_str(), t.Refusal().c_str());
        return false;
    }
    VideoRequest video;
    if (pal) {
        video.frameRate = 25.0;
        video.height = 576;
    }
    t.SetVideoFormat(video);
    t.SetStreamCopy(copy);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    if (!t.Save(output))
        return false;
    Transcoder::Progress p;
    while ((p = t.CurrentProgress()).state == Transcoder::State::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (p.state != Transcoder::State::Done) {
        std::fprintf(stderr, "copy_bench: %s\n", p.error.c_str());
        return false;
    }
    const Run run{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  CpuSeconds() - cpu, p.route};
    if (best.route.empty() || run.wall < best.wall)
        best = run;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: copy_bench SOURCE OUTPUT_FOLDER [pal]\n", stderr);
        return 2;
    }
    const bool pal = argc > 3 && std::string(argv[3]) == "pal";
    const std::string folder = argv[2];
    Run copied;
    Run encoded;
    for (int round = 0; round < 3; ++round) {
        if (!Convert(argv[1], folder + "/copied.mpg", pal, true, copied) ||
            !Convert(argv[1], folder + "/encoded.mpg", pal, false, encoded))
            return 1;
    }
    for (const Run* run : {&copied, &encoded})
        std::printf("%.3f %.3f %s\n", run->wall, run->cpu, run->route.c_str());
    return 0;
}
