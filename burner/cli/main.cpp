// torvesk-cli: lists recorders, shows the disc in one, and burns a DVD-Video
// folder onto a disc or into an image file through the burner's own job. It
// also takes the burner's own command line (FOLDER [fromapp [autostart]]),
// the way the converter starts the burner.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "burner/burner_session.h"
#include "burner/cli/console_views.h"
#include "burner/cli/signal_watcher.h"
#include "burner/command_line.h"
#include "burner/disc_info.h"
#include "burner/optical_drive.h"
#include "burner/texts.h"
#include "components/burnengine/file_target.h"
#include "components/burnengine/volume_label.h"
#include "platform/paths/paths.h"
#include "platform/unicode/utf8.h"
#include "platform/version/version.h"

MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);

namespace morvane::burner::cli {

namespace {

namespace fs = std::filesystem;
namespace be = burnengine;

// Failure statuses next to 0 and the signal statuses from SignalWatcher::ExitStatusFor, matching
// the list in Usage.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Set first thing in Main; Interrupted, NotWritten and Session's constructor dereference it, so
// none of them may run before Main sets it.
SignalWatcher* g_signals = nullptr;

// A file name (or a text holding one) as the terminal shows it.
std::string Shown(std::string_view text) {
    return unicode::TerminalText(text);
}

void Usage(std::ostream& out) {
    out << "Usage:\n"
           "  torvesk-cli devices\n"
           "  torvesk-cli info DEVICE\n"
           "  torvesk-cli burn [--label TEXT] [--eject] [--yes] DEVICE FOLDER\n"
           "  torvesk-cli image [--label TEXT] [--yes] FOLDER FILE.iso\n"
           "  torvesk-cli FOLDER [fromapp [autostart]]\n"
           "  torvesk-cli --version\n"
           "\n"
           "DEVICE is a number from 'devices', a recorder's device file, or\n"
           "file:PATH for an image file. FOLDER is a VIDEO_TS folder or the\n"
           "folder that holds one. An image file or pseudo-drive is a regular\n"
           "file or a new path; anything else there is never written over.\n"
           "--yes answers yes to the questions: whether a disc that holds data\n"
           "may be erased, and whether an existing image file may be replaced.\n"
           "Without a terminal to ask on, the answer is no.\n"
           "\n"
           "FOLDER [fromapp [autostart]] is the burner's own command line: it\n"
           "shows the folder's size and the recorders; with autostart it burns\n"
           "onto the recorder of the last successful burn (LastRecorder), else\n"
           "the first one, ejecting the disc as EjectAfterBurning says.\n"
           "Settings, and the pseudo-drives (files written like discs) in\n"
           "PseudoDrives, are kept under HKCU\\SOFTWARE\\Morvane\\Torvesk.\n"
           "\n"
           "Exit status: 0 when the disc or image was written (or, without\n"
           "autostart, the folder was shown); 1 when it was not; 2 for a usage\n"
           "error; 130, 129 or 143 when stopped by Ctrl+C, a closed terminal\n"
           "(SIGHUP) or SIGTERM, after the write was stopped and cleaned up.\n";
}

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::string label;
    bool eject = false;
    bool yes = false;
};

// argv[1] is always taken as the command, so options count only after it. "--" makes every later
// word positional, and a lone "-" is positional. For example, "burn --yes /dev/sr0 dvd" gives the
// command burn, yes set, and positional {/dev/sr0, dvd}.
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

bool Interrupted() {
    // Poll is called first so a signal that has just arrived is seen by Received.
    g_signals->Poll();
    return g_signals->Received() != 0;
}

// The exit status of a run that did not write: the signal's when one stopped it.
int NotWritten() {
    return Interrupted() ? SignalWatcher::ExitStatusFor(g_signals->Received()) : kExitFailed;
}

// The burner's core on the terminal.
struct Session {
    // Declaration order matters: answers, progressView, user and options are built before main,
    // which is given references to user, options and progressView, and user refers to answers.
    TerminalAnswers answers;
    ConsoleProgressView progressView;
    ConsoleUser user{progressView, answers};
    ConsoleOptionsView options;
    BurnerSession main;

    // The signal watcher's descriptor lets a question that is waiting for an answer end as no when
    // a stop signal arrives.
    Session(bool listRecorders, bool assumeYes, std::string noTerminalHint)
        : answers{assumeYes, std::move(noTerminalHint), g_signals->Fd()},
          main(user, options, progressView, MakeOptions(listRecorders)) {}

    static BurnerOptions MakeOptions(bool listRecorders) {
        BurnerOptions o;
        o.fillRecorderList = listRecorders;
        return o;
    }
};

// A name of one to five digits is an index into the engine's device list, handed to GetDevice as
// it is; the length limit keeps stoi within int. Otherwise a "stdio:" prefix is dropped and the
// name is compared with each device's address, first directly and then with CanonicalDevice
// applied to both sides.
std::shared_ptr<be::IDeviceX> FindDevice(BurnerSession& main, const std::string& name) {
    auto& engine = main.Engine();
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

std::string AbsolutePath(const std::string& path) {
    // lexically_normal removes "." and ".." from the text without looking at the disk, so symbolic
    // links stay as written.
    return fs::absolute(path).lexically_normal().string();
}

// Whether an image file may be written at PATH: nothing there yet, or an
// empty file, or a file the user agrees to replace. Anything that is not a
// regular file is refused. Nullopt when nothing is to be written.
std::optional<bool> MayWriteImageFile(const std::string& path, const TerminalAnswers& answers) {
    // The bool is the replace argument later passed to OpenImageFile: false for a missing path,
    // true for an empty file.
    be::FileTarget target = be::InspectFileTarget(path);
    switch (target.state) {
    case be::FileTargetState::Refused:
        std::cerr << "error: " << Shown(target.reason) << "\nNothing was written.\n";
        return std::nullopt;
    case be::FileTargetState::Missing:
        return false;
    case be::FileTargetState::Empty:
        return true;
    case be::FileTargetState::HoldsData:
        break;
    }
    // The separator here is always ".", unlike Info, which uses the session's decimal separator.
    std::string size = FormatFixed2(static_cast<double>(target.sizeBytes) / kMiB, ".") + " Mb";
    if (AskOnTerminal(Shown(path) + " already exists (" + size +
                          "). Replace it with the new image?",
                      answers))
        return true;
    std::cerr << "Nothing was written; " << Shown(path) << " is left as it is.\n";
    // Declining returns nullopt like Refused, so the caller writes nothing in either case.
    return std::nullopt;
}

std::string MediaText(const be::DiscInfo& info) {
    return TDiscInfo(info.GetMediaType()).Name();
}

int Devices() {
    Session s(false, false, {});
    if (!s.main.Initialize())
        return kExitFailed;
    auto& engine = s.main.Engine();
    int listed = 0;
    // Only writers are listed, each with its index in the engine's device list, so the number
    // works with info and burn; skipped non-writers leave gaps in the numbering.
    for (int i = 0; i < engine.GetDeviceCount(); ++i) {
        auto device = engine.GetDevice(i);
        if (!device->IsWriter())
            continue;
        // Refresh(true) reaches the drive; when it fails, the drive's last error is shown in place
        // of the media.
        std::string media = device->Refresh(true) ? MediaText(device->GetDiscInfo())
                                                  : "(cannot be used: " + device->LastError() + ")";
        std::cout << i << "\t" << Shown(device->GetDeviceString()) << "\t" << Shown(media) << "\n";
        ++listed;
    }
    if (listed == 0)
        std::cerr << shell::Text(texts::kNoRecorder) << "\n";
    // The image-file choice is printed even when no recorder was found, and the command still
    // exits 0.
    std::cout << "file:PATH\tImage file (a new ISO image at PATH)\n";
    return 0;
}

int Info(const Arguments& args) {
    if (args.positional.size() != 1) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false, false, {});
    if (!s.main.Initialize())
        return kExitFailed;
    auto device = FindDevice(s.main, args.positional[0]);
    if (!device) {
        std::cerr << "error: no recorder " << Shown(args.positional[0])
                  << " (see 'torvesk-cli devices')\n";
        return kExitFailed;
    }
    // The address lines are printed whether or not the drive was reached. A drive that cannot be
    // reached then ends the command with status 1.
    bool reached = device->Refresh(true);
    auto info = device->GetDiscInfo();
    TDiscInfo media(info.GetMediaType());
    // Free blocks times 2048 bytes each: for example, 1000 blocks are 2048000 bytes.
    double capacity = static_cast<double>(device->GetCapacityBlocks(true)) * 2048;
    const std::string& sep = s.main.DecimalSeparator();
    std::cout << "Recorder:  " << Shown(device->GetDeviceString()) << "\n"
              << "Address:   " << Shown(device->GetDriveLetter()) << "\n"
              << "Writer:    " << (device->IsWriter() ? "yes" : "no") << "\n";
    if (!reached) {
        std::cout << "State:     cannot be used: " << Shown(device->LastError()) << "\n";
        return kExitFailed;
    }
    // A media type of 0 is reported as no disc; otherwise a disc status of 0 counts as blank.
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

// Needs a loaded folder and a selected device, which is dereferenced here. The label is derived
// from the title, and the title is also shown when the two differ.
void PrintJobHeader(Session& s) {
    BurnerSession& main = s.main;
    std::string title = s.options.DiscTitle();
    std::string label = be::VolumeLabelFromTitle(title);
    std::cerr << "DVD folder: " << Shown(main.LoadedFolder()) << " (" << s.user.Size().text << ")\n"
              << "Recorder:   " << Shown(main.SelectedDevice()->GetDeviceString()) << "\n"
              << "Disc label: " << label;
    if (be::LabelDiffersFromTitle(title))
        std::cerr << " (from the title \"" << Shown(title) << "\")";
    std::cerr << "\n";
}

// Runs the job START begins until it has ended, stopping it in order when a
// signal arrives; 0 only when the disc or image was written.
int RunJob(Session& s, const std::function<void()>& start) {
    BurnerSession& main = s.main;
    BurnJob& job = main.Job();
    shell::JobProgress& progress = main.Progress();
    PrintJobHeader(s);
    start();
    bool stopAsked = false;
    while (job.Running()) {
        // The job advances only through engine events, so the loop keeps pumping until Running is
        // false. The 100 ms wait also limits how late a signal or the erase timer is noticed.
        main.Engine().WaitForEvents(std::chrono::milliseconds(100));
        main.Engine().ProcessEvents();
        // Runs the 50 ms hand-over that ScheduleContinueAfterErase set.
        if (s.user.TimerDue())
            job.ContinueAfterErase();
        // A stop is asked for at most once; later signals only keep the loop going until the job
        // ends.
        if (!Interrupted() || stopAsked || !job.Running())
            continue;
        stopAsked = true;
        s.progressView.Finish();
        // When the progress window's close is enabled, pressing it acts as the Stop button. When
        // it is not enabled, as during an erase, the job is told to stop and ends after the erase.
        if (progress.Running() && progress.CloseEnabled()) {
            std::cerr << "Stopping...\n";
            progress.PressClose(); // "Stop"
        } else {
            std::cerr << "Erasing cannot be interrupted; the burn stops once the erase is over, "
                         "without writing.\n";
            job.StopJob();
        }
    }
    s.progressView.Finish();
    // Success gives 0; otherwise a signal's status takes precedence over 1.
    return job.Succeeded() ? 0 : NotWritten();
}

// Burns FOLDER onto DEVICE with the burner's job.
int Write(Session& s, const std::shared_ptr<be::IDeviceX>& device, const std::string& folder,
          const Arguments& args) {
    BurnerSession& main = s.main;
    // A folder that is already loaded, as by the image command, is kept so that it is not read
    // twice.
    if (main.LoadedFolder().empty() && !main.LoadDvdFolder(CandidateFolder(folder), true))
        return NotWritten();
    // Reading the folder can take a while; a signal during it ends the run before anything is
    // written.
    if (Interrupted())
        return NotWritten();
    main.SelectDevice(device);
    // The label and --eject go into the console options view, in place of the dialog's fields.
    s.options.SetDiscTitle(args.label);
    s.options.SetEjectAfterBurning(args.eject);
    return RunJob(s, [&] { main.Job().Burn(); });
}

int Burn(const Arguments& args) {
    if (args.positional.size() != 2) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false, args.yes, "('--yes' answers yes.)");
    if (!s.main.Initialize())
        return kExitFailed;
    const std::string& name = args.positional[0];
    std::shared_ptr<be::IDeviceX> device;
    // file:PATH targets an image file. The replace question is asked here, before the folder is
    // read.
    if (name.rfind("file:", 0) == 0) {
        std::string path = name.substr(5);
        if (path.empty()) {
            std::cerr << "error: file: needs the path of the image file\n";
            return kExitUsage;
        }
        path = AbsolutePath(path);
        auto replace = MayWriteImageFile(path, s.answers);
        if (!replace)
            return NotWritten();
        device = s.main.Engine().OpenImageFile(path, *replace);
    } else {
        device = FindDevice(s.main, name);
        if (!device || !device->IsWriter()) {
            std::cerr << "error: no recorder " << Shown(name) << " (see 'torvesk-cli devices')\n";
            return kExitFailed;
        }
    }
    // Catches a null from OpenImageFile; the recorder branch has already returned on its own
    // failure.
    if (!device)
        return kExitFailed;
    return Write(s, device, args.positional[1], args);
}

int Image(const Arguments& args) {
    // --eject is a usage error here, since an image file has no disc to eject.
    if (args.positional.size() != 2 || args.eject) {
        Usage(std::cerr);
        return kExitUsage;
    }
    Session s(false, args.yes, "('--yes' replaces it.)");
    if (!s.main.Initialize())
        return kExitFailed;
    // Made absolute before the checks, so the test for a path inside the folder compares full
    // paths.
    std::string file = AbsolutePath(args.positional[1]);
    // A target that can never be written is refused before the folder is read.
    if (be::FileTarget target = be::InspectFileTarget(file);
        target.state == be::FileTargetState::Refused) {
        std::cerr << "error: " << Shown(target.reason) << "\nNothing was written.\n";
        return kExitFailed;
    }
    if (!s.main.LoadDvdFolder(CandidateFolder(args.positional[0]), true))
        return NotWritten();
    // The image file must not land in the folder it is made from.
    if (paths::Inside(paths::Resolved(file), paths::Resolved(s.main.LoadedFolder()))) {
        std::cerr << "error: the image file cannot be written inside the DVD folder\n";
        return kExitFailed;
    }
    // Asked only after the folder was accepted, so a bad folder raises no question.
    auto replace = MayWriteImageFile(file, s.answers);
    if (!replace)
        return NotWritten();
    auto target = s.main.Engine().OpenImageFile(file, *replace);
    if (!target)
        return kExitFailed;
    // Write keeps the loaded folder, because LoadedFolder is not empty; the folder argument is not
    // read again.
    return Write(s, target, s.main.LoadedFolder(), args);
}

// The burner's own command line: FOLDER [fromapp [autostart]], read by the
// burner's rules (the first argument that is a DVD folder, the words after it).
int BurnerCommandLine(const std::vector<std::string>& words) {
    Session s(true, false,
              "(Use 'torvesk-cli burn --yes DEVICE FOLDER' to erase it without asking.)");
    // If the engine fails to start, the folder is still read and shown; only autostart then fails.
    bool engineStarted = s.main.Initialize();
    s.main.ReadCommandLine(words);
    // An empty LoadedFolder means no word was accepted as a DVD folder.
    if (s.main.LoadedFolder().empty())
        return NotWritten();
    s.main.LoadEjectOption();
    // When the remembered recorder is not in the list now, the selection is left as it was.
    s.main.SelectRememberedRecorder();
    if (!s.main.Autostart()) {
        std::cout << "DVD folder: " << Shown(s.main.LoadedFolder()) << "\n"
                  << "Size:       " << s.user.Size().text << "\n"
                  << "Recorders:\n";
        int chosen = s.options.SelectedRecorderIndex();
        for (const auto& [name, index] : s.options.Recorders())
            std::cout << (index == chosen ? "* " : "  ") << index << "\t" << Shown(name) << "\n";
        return 0;
    }
    // Autostart needs a started engine and a selected device.
    if (!engineStarted || !s.main.SelectedDevice())
        return kExitFailed;
    if (Interrupted())
        return NotWritten();
    return RunJob(s, [&] { s.main.StartIfAutostart(); });
}

bool IsCommandWord(const std::string& word) {
    // These words select the subcommand syntax even when a file of the same name exists.
    static const char* const kWords[] = {"devices", "info", "burn", "image", "help"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](const char* w) { return word == w; });
}

bool AnyPathExists(const std::vector<std::string>& words) {
    // stat succeeding on any word, whether file, folder or something else, switches to the
    // burner's own command line. So "torvesk-cli foo" with no foo present is reported as an
    // unknown command.
    return std::any_of(words.begin(), words.end(), [](const std::string& w) {
        struct stat st {};
        return !w.empty() && ::stat(w.c_str(), &st) == 0;
    });
}

int Main(int argc, char** argv) {
    // Before any thread starts: the stop signals are read by the command's
    // loop, which stops the write in order.
    SignalWatcher signals;
    g_signals = &signals;
    // A write that fails is reported, not a reason to die: a reader that went
    // away, or a file size limit.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "Torvesk " << version::ProgramVersion() << "\n";
        return 0;
    }
    // A first word that is neither a command nor an option, with some word naming an existing
    // path, is read as the burner's own command line; anything else goes on to Parse.
    if (argc >= 2 && !IsCommandWord(argv[1]) && argv[1][0] != '-') {
        std::vector<std::string> words(argv + 1, argv + argc);
        if (AnyPathExists(words)) {
            try {
                return BurnerCommandLine(words);
            } catch (const std::exception& e) {
                std::cerr << "torvesk-cli: " << Shown(e.what()) << "\n";
                return NotWritten();
            }
        }
    }
    Arguments args;
    std::string error;
    if (!Parse(argc, argv, args, error)) {
        std::cerr << "torvesk-cli: " << Shown(error) << "\n";
        Usage(std::cerr);
        return kExitUsage;
    }
    try {
        // "devices" followed by extra words falls through to the unknown-command message.
        if (args.command == "devices" && args.positional.empty())
            return Devices();
        if (args.command == "info")
            return Info(args);
        if (args.command == "burn")
            return Burn(args);
        if (args.command == "image")
            return Image(args);
        // --help and -h reach this point because Parse stores argv[1] as the command before it
        // looks at options.
        if (args.command == "--help" || args.command == "-h" || args.command == "help") {
            Usage(std::cout);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "torvesk-cli: " << Shown(e.what()) << "\n";
        return NotWritten();
    }
    std::cerr << "torvesk-cli: unknown command " << Shown(args.command) << "\n";
    Usage(std::cerr);
    return kExitUsage;
}

} // namespace

} // namespace morvane::burner::cli

int main(int argc, char** argv) {
    return morvane::burner::cli::Main(argc, argv);
}
