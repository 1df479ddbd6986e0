// Adding sources to a title list, as a Create-DVD run does it: each file is
// looked at by the list's check (Open and Duration on one converter), again
// when the title is added to the project (Open on another converter) and
// once more when the conversion opens it. Prints the time per file with
// every look made afresh against one look kept per file.
//
// usage: probe_bench CLIP [COPIES]   (the clip is copied COPIES times, 30 by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "components/videoconverter/source_cache.h"
#include "components/videoconverter/source_file.h"
#include "components/videoconverter/source_probe.h"
#include "components/videoconverter/transcoder.h"

namespace fs = std::filesystem;
using namespace morvane::videoconverter;

namespace {

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double wall = 0.0;
    double cpu = 0.0;
};

template <typename F> Figures Measure(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds() - cpu};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: probe_bench CLIP [COPIES]\n", stderr);
        return 2;
    }
    const int copies = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    char pattern[] = "/tmp/probe-bench.XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    std::vector<std::string> files;
    for (int i = 0; i < copies; ++i) {
        const fs::path file =
            dir / ("clip_" + std::to_string(i) + fs::path(argv[1]).extension().string());
        fs::copy_file(argv[1], file);
        files.push_back(file.string());
    }

    // Every look afresh: what each of the three looks cost before.
    const Figures afresh = Measure([&] {
        for (const std::string& f : files) {
            for (int look = 0; look < 2; ++look)
                if (!ProbeSourceAfresh(f).accepted)
                    std::exit(1);
            SourceFile conversion;
            if (conversion.Open(f) < 0)
                std::exit(1);
        }
    });
    SourceCache::Instance().Clear();
    // One look kept: the list's check, the project's Open, the conversion's open.
    const Figures kept = Measure([&] {
        for (const std::string& f : files) {
            Transcoder list;
            Transcoder project;
            if (!list.Open(f) || list.Duration() <= 0.0 || !project.Open(f))
                std::exit(1);
            const SourceInfo info = ProbeSource(f);
            SourceFile conversion;
            if (conversion.Open(f, nullptr, info.streams.get()) < 0)
                std::exit(1);
        }
    });
    fs::remove_all(dir);
    std::printf("%-28s %10s %10s\n", "sources looked at", "wall_s", "cpu_s");
    std::printf("%-28s %10.3f %10.3f\n", "every look afresh (3/file)", afresh.wall / copies,
                afresh.cpu / copies);
    std::printf("%-28s %10.3f %10.3f\n", "one look kept (per file)", kept.wall / copies,
                kept.cpu / copies);
    std::printf("%-28s %10.2f %10.2f\n", "ratio afresh/kept", afresh.wall / kept.wall,
                afresh.cpu / kept.cpu);
    return 0;
}
