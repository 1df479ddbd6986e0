// ambrel_startup_bench [RUNS]: starts build/bin/ambrel RUNS times (default 7)
// in a settings folder of its own and measures the time from starting the
// process to its main window drawn (the welcome window, shown first on every
// start but the first, is closed at once by the probe and counted apart);
// the same for a bare Qt program showing one empty window. Prints the
// figures, the ratio, and the time against the goal of 0.3 s. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <csignal>

#include <unistd.h>

#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;

int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

struct Start {
    double firstWindow = -1; // seconds from the start
    double mainWindow = -1;
};

bool RunOnce(const std::string& program, const std::string& folder, Start* start) {
    const std::string probe = folder + "/probe";
    fs::remove(probe);
    morvane::process::SpawnOptions options;
    options.argv = {program};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    options.extraEnv = {"MORVANE_STARTUP_PROBE=" + probe,
                        "MORVANE_REGISTRY_DIR=" + folder + "/registry",
                        "HOME=" + folder + "/home",
                        "XDG_CONFIG_HOME=" + folder + "/home/.config",
                        "XDG_DOCUMENTS_DIR=" + folder + "/home/Documents",
                        "XDG_RUNTIME_DIR=" + folder,
                        std::string("QT_QPA_PLATFORM=") + (platform ? platform : "offscreen")};
    options.stdIn = morvane::process::Redirect::Null();
    options.stdOut = morvane::process::Redirect::Null();
    options.stdErr = morvane::process::Redirect::Null();
    const int64_t begun = Now();
    auto child = morvane::process::Spawn(options);
    if (!child) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), child.Message().c_str());
        return false;
    }
    const std::optional<morvane::process::ExitStatus> status =
        child->WaitFor(std::chrono::seconds(60));
    if (!status) {
        child->Kill(SIGKILL);
        std::fprintf(stderr, "%s did not end\n", program.c_str());
        return false;
    }
    std::ifstream in(probe);
    std::map<std::string, long long> marks;
    std::string name;
    long long when = 0;
    while (in >> name >> when)
        marks[name] = when;
    if (!marks.count("main-window")) {
        std::fprintf(stderr, "%s drew no main window (%s)\n", program.c_str(),
                     status->Describe().c_str());
        return false;
    }
    start->firstWindow = static_cast<double>(marks["first-window"] - begun) / 1e9;
    start->mainWindow = static_cast<double>(marks["main-window"] - begun) / 1e9;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
    char pattern[] = "/tmp/ambrel-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
    fs::create_directories(folder + "/home/Documents");
    fs::permissions(folder, fs::perms::owner_all);

    // The very first start registers the components and shows the
    // preferences; it is reported on its own.
    Start first;
    if (!RunOnce(bin + "/ambrel", folder, &first))
        return 1;
    std::vector<double> main, before, reference;
    for (int i = 0; i < runs; ++i) {
        Start ambrel, bare;
        if (!RunOnce(bin + "/ambrel", folder, &ambrel) ||
            !RunOnce(bin + "/ambrel-startup-reference", folder, &bare))
            return 1;
        main.push_back(ambrel.mainWindow);
        before.push_back(ambrel.firstWindow);
        reference.push_back(bare.mainWindow);
    }
    fs::remove_all(folder);

    const double ambrel = Median(main);
    const double bare = Median(reference);
    std::printf("ambrel start-up, %d runs (median; best)\n", runs);
    std::printf("  first start (registers components, preferences):  %.3f s to the main window\n",
                first.mainWindow);
    std::printf("  later starts: first window (welcome)           %.3f s; %.3f s\n", Median(before),
                *std::min_element(before.begin(), before.end()));
    std::printf("  later starts: main window drawn                %.3f s; %.3f s\n", ambrel,
                *std::min_element(main.begin(), main.end()));
    std::printf("  bare Qt program, one empty window              %.3f s; %.3f s\n", bare,
                *std::min_element(reference.begin(), reference.end()));
    std::printf("  ratio ambrel / bare Qt                         %.2f\n", ambrel / bare);
    std::printf("  goal 0.300 s to the main window: %s\n", ambrel <= 0.3 ? "met" : "NOT met");
    return 0;
}
