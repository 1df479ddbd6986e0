// torvesk-cli: lists recorders, shows the disc in one, and burns a DVD-Video
// folder onto a disc or into an image file through the burner's own job.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "burner/burner_main.h"
#include "burner/cli/console_views.h"
#include "burner/command_line.h"
#include "burner/disc_info.h"
#include "burner/messages.h"
#include "burner/optical_drive.h"
#include "shell/regedit.h"

namespace morvane::burner::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::atomic<int> g_interrupts{0};

extern "C" void OnInterrupt(int) {
    // The first Ctrl+C stops the burn in order; a third one ends the program.
    if (g_interrupts.fetch_add(1) >= 1)
        std::signal(SIGINT, SIG_DFL);
}

void Usage(std::ostream& out) {
    out << "Usage:\n"
           "  torvesk-cli devices\n"
           "  torvesk-cli info DEVICE\n"
           "  torvesk-cli burn [--label TEXT] [--eject] [--yes] DEVICE FOLDER\n"
           "  torvesk-cli image [--label TEXT] FOLDER FILE.iso\n"
           "\n"
           "DEVICE is a number from 'devices', a recorder's device file, or\n"
           "file:PATH for a new image file. FOLDER is a VIDEO_TS folder or the\n"
           "folder that holds one. --yes answers the question whether a disc\n"
           "that holds data may be erased. Pseudo-drives (files written like\n"
           "discs) are named in the setting PseudoDrives of\n"
           "HKCU\\SOFTWARE\\Morvane\\Torvesk.\n"
           "The exit status is 0 only when the disc or image was written.\n";
}

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::string label;
    bool eject = false;
    bool yes = false;
};

bool Parse(int argc, char** argv, Arguments& args, std::string& error) {
    if (argc < 2) {
        error = "no command given";
        return false;
    }
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--label") {
            if (i + 1 >= argc) {
                error = "--label needs a text";
                return false;
            }
            args.label = argv[++i];
        } else if (a == "--eject") {
            args.eject = true;
        } else if (a == "--yes") {
            args.yes = true;
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                args.positional.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            args.positional.push_back(a);
        }
    }
    return true;
}

// The burner's core on the terminal.
struct Session {
    ConsoleProgress progress;
    ConsoleMainView view{progress};
    ConsoleOptionsView options;
    TBurnerMain main;

    explicit Session(bool listRecorders)
        : main(view, options, progress, MakeOptions(listRecorders)) {}

    static TBurnerOptions MakeOptions(bool listRecorders) {
        TBurnerOptions o;
        o.fillRecorderList = listRecorders;
        return o;
    }
};

std::shared_ptr<burnengine::IDeviceX> FindDevice(TBurnerMain& main, const std::string& name) {
    auto& engine = main.Engine();
    if (name.rfind("file:", 0) == 0) {
        std::string path = name.substr(5);
        if (path.empty())
            return nullptr;
        return engine.OpenImageFile(fs::absolute(path).lexically_normal().string());
    }
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
        name.size() < 6)
        return engine.GetDevice(std::stoi(name));
    std::string wanted = name.rfind("stdio:", 0) == 0 ? name.substr(6) : name;
    for (int i = 0; i < engine.GetDeviceCount(); ++i) {
        auto device = engine.GetDevice(i);
        if (device->GetDriveLetter() == wanted ||
            CanonicalDevice(device->GetDriveLetter()) == CanonicalDevice(wanted))
            return device;
    }
    return nullptr;
}

std::string MediaText(const burnengine::DiscInfo& info) {
    return TDiscInfo(info.GetMediaType()).Name();
}

int Devices() {
    Session s(false);
    if (!s.main.Initialize())
        return kExitFailed;
    auto& engine = s.main.Engine();
    int listed = 0;
    for (int i = 0; i < engine.GetDeviceCount(); ++i) {
        auto device = engine.GetDevice(i);
        if (!device->IsWriter())
            continue;
        std::string media =
            device->Refresh(true) ? MediaText(device->GetDiscInfo()) : "(cannot be reached)";
        std::cout << i << "\t" << device->GetDeviceString() << "\t" << media << "\n";
        ++listed;
    }
    if (listed == 0)
        std::cerr << MainText("IDS_2") << "\n";
    std::cout << "file:PATH\tImage file (a new ISO image at PATH)\n";
    return 0;
}

int Info(const Arguments& args) {
    if (args.positional.size() != 1) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false);
    if (!s.main.Initialize())
        return kExitFailed;
    auto device = FindDevice(s.main, args.positional[0]);
    if (!device) {
        std::cerr << "error: no recorder " << args.positional[0]
                  << " (see 'torvesk-cli devices')\n";
        return kExitFailed;
    }
    bool reached = device->Refresh(true);
    auto info = device->GetDiscInfo();
    TDiscInfo media(info.GetMediaType());
    double capacity = static_cast<double>(device->GetCapacityBlocks(true)) * 2048;
    const std::string& sep = s.main.DecimalSeparator();
    std::cout << "Recorder:  " << device->GetDeviceString() << "\n"
              << "Address:   " << device->GetDriveLetter() << "\n"
              << "Writer:    " << (device->IsWriter() ? "yes" : "no") << "\n";
    if (!reached) {
        std::cout << "State:     cannot be reached: " << device->LastError() << "\n";
        return kExitFailed;
    }
    std::cout << "Media:     " << media.Name() << " (code " << info.GetMediaType() << ")\n"
              << "DVD:       " << (info.IsDVDMediaType() ? "yes" : "no") << "\n"
              << "Disc:      "
              << (info.GetMediaType() == 0 ? "none"
                                           : (info.GetDiscStatus() == 0 ? "blank" : "holds data"))
              << "\n"
              << "Erasable:  " << (info.IsErasable() ? "yes" : "no") << "\n"
              << "Free:      " << device->GetCapacityBlocks(true) << " blocks ("
              << FormatFixed2(capacity / kMiB, sep) << " Mb)\n"
              << "Nominal:   " << FormatFixed2(media.Capacity() / kMiB, sep) << " Mb\n"
              << "Speed:     " << device->GetMaxWriteSpeed() << " KB/s\n";
    return 0;
}

// Burns FOLDER onto DEVICE with the burner's job; 0 only when it finished.
int RunBurn(Session& s, const std::shared_ptr<burnengine::IDeviceX>& device,
            const std::string& folder, const Arguments& args) {
    TBurnerMain& main = s.main;
    if (!main.LoadDvdFolder(CandidateFolder(folder), true))
        return kExitFailed;
    main.SelectDevice(device);
    main.SetAutostart(args.yes);
    s.options.SetDiscTitle(args.label);
    s.options.SetEjectChecked(args.eject);
    std::cerr << "DVD folder: " << main.LoadedFolder() << " (" << s.view.Size().text << ")\n"
              << "Recorder:   " << device->GetDeviceString() << "\n";

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    TBurnJob& job = main.Job();
    TProgressWindow& progress = main.Progress();
    job.Burn();
    bool stopWanted = false;
    int interruptsSeen = 0;
    while (job.Running()) {
        main.Engine().WaitForEvents(std::chrono::milliseconds(100));
        main.Engine().ProcessEvents();
        if (s.view.TimerDue())
            job.ContinueAfterErase();
        if (int n = g_interrupts.load(); n != interruptsSeen) {
            interruptsSeen = n;
            if (!stopWanted && progress.Busy() && !progress.CloseEnabled())
                std::cerr << "\nErasing cannot be interrupted; the burn stops once the erase "
                             "is over.\n";
            stopWanted = true;
        }
        // "Stop" is only available once the write has started.
        if (stopWanted && job.Running() && progress.Busy() && progress.CloseEnabled()) {
            progress.PressClose();
            stopWanted = false;
            std::cerr << "\nStopping...\n";
        }
    }
    s.progress.Finish();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return job.Succeeded() ? 0 : kExitFailed;
}

int Burn(const Arguments& args) {
    if (args.positional.size() != 2) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false);
    if (!s.main.Initialize())
        return kExitFailed;
    auto device = FindDevice(s.main, args.positional[0]);
    if (!device || !device->IsWriter()) {
        std::cerr << "error: no recorder " << args.positional[0]
                  << " (see 'torvesk-cli devices')\n";
        return kExitFailed;
    }
    return RunBurn(s, device, args.positional[1], args);
}

bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    fs::path a = fs::weakly_canonical(path, ec), b = fs::weakly_canonical(folder, ec);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

int Image(const Arguments& args) {
    if (args.positional.size() != 2 || args.eject || args.yes) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false);
    if (!s.main.Initialize())
        return kExitFailed;
    std::string file = fs::absolute(args.positional[1]).lexically_normal().string();
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        std::cerr << "error: " << file << " is a folder; name the image file\n";
        return kExitFailed;
    }
    auto target = s.main.Engine().OpenImageFile(file);
    if (!target)
        return kExitFailed;
    // The image file must not land in the folder it is made from.
    std::string candidate = CandidateFolder(args.positional[0]);
    if (!s.main.LoadDvdFolder(candidate, true))
        return kExitFailed;
    if (Inside(file, s.main.LoadedFolder())) {
        std::cerr << "error: the image file cannot be written inside the DVD folder\n";
        return kExitFailed;
    }
    Arguments burnArgs = args;
    burnArgs.yes = true;
    return RunBurn(s, target, s.main.LoadedFolder(), burnArgs);
}

int Main(int argc, char** argv) {
    // A pseudo-drive may be a pipe whose reader goes away: that is a failed
    // write to report, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    Arguments args;
    std::string error;
    if (!Parse(argc, argv, args, error)) {
        std::cerr << "torvesk-cli: " << error << "\n";
        Usage(std::cerr);
        return kExitUsage;
    }
    try {
        if (args.command == "devices" && args.positional.empty())
            return Devices();
        if (args.command == "info")
            return Info(args);
        if (args.command == "burn")
            return Burn(args);
        if (args.command == "image")
            return Image(args);
        if (args.command == "--help" || args.command == "-h" || args.command == "help") {
            Usage(std::cout);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "torvesk-cli: " << e.what() << "\n";
        return kExitFailed;
    }
    std::cerr << "torvesk-cli: unknown command " << args.command << "\n";
    Usage(std::cerr);
    return kExitUsage;
}

} // namespace

} // namespace morvane::burner::cli

int main(int argc, char** argv) {
    return morvane::burner::cli::Main(argc, argv);
}
