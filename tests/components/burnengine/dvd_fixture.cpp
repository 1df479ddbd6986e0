/*
 * Builds a shared DVD-Video test folder and gives the burning tests their helpers: temporary
 * folders, running external tools, listing titles with lsdvd, and probing images through
 * libdvdread and libdvdnav. DvdFixtureFolder works under an exclusive file lock: it assembles the
 * folder in a .work tree, renames it into place and writes a .complete marker last, so any process
 * that sees the marker finds a finished tree. EventLog records engine events through callbacks set
 * by Attach, and PumpUntil runs the engine's event loop until a condition over that log holds or a
 * deadline passes.
 */
#include "tests/components/burnengine/dvd_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "platform/process/process.h"

namespace morvane::testing {

namespace fs = std::filesystem;

namespace {

// Uses the build tree when MORVANE_BINARY_DIR is set and non-empty; otherwise it uses a folder
// under /tmp keyed by the user id, so different users never share one.
std::string FixtureRoot() {
    const char* binary = std::getenv("MORVANE_BINARY_DIR");
    if (binary && *binary)
        return std::string(binary) + "/test-fixtures";
    return "/tmp/morvane-test-fixtures-" + std::to_string(::getuid());
}

// Throws with the program's name when it cannot start or ends unsuccessfully, and puts the
// captured output in the message so a failed fixture build shows the tool's own complaint.
void Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    process::SpawnOptions options;
    options.argv = argv;
    options.extraEnv = env;
    auto result = process::RunAndCapture(options);
    if (!result)
        throw std::runtime_error(argv[0] + ": " + result.Message());
    if (!result->status.Success())
        throw std::runtime_error(argv[0] + " failed (" + result->status.Describe() +
                                 "): " + result->output);
}

// Holds an exclusive flock for its lifetime: the constructor blocks until other holders, including
// other processes, release it, and the destructor unlocks and closes.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + path);
    }
    ~FileLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
};

} // namespace

std::string DvdFixtureFolder() {
    std::string root = FixtureRoot();
    fs::create_directories(root);
    std::string folder = root + "/dvd-ntsc-two-titles";
    // The lock is taken before the marker is checked, so only one process builds the folder while
    // the others wait and then find it complete.
    FileLock lock(root + "/.lock");
    if (fs::exists(folder + "/.complete"))
        return folder;

    // With no marker present, any folder or .work tree left here comes from an interrupted build
    // and is discarded.
    fs::remove_all(folder);
    std::string work = folder + ".work";
    fs::remove_all(work);
    fs::create_directories(work + "/dvd");
    std::string mpg = work + "/title.mpg";
    Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
         "testsrc2=size=720x480:rate=30000/1001:d=2", "-f", "lavfi", "-i", "sine=d=2", "-target",
         "ntsc-dvd", "-y", mpg});
    // The same two-second program is listed twice, which gives two titles; the second call, with
    // -T, writes the table of contents for the titles just authored.
    Run({"dvdauthor", "-o", work + "/dvd", "-t", mpg, "-t", mpg}, {"VIDEO_FORMAT=NTSC"});
    Run({"dvdauthor", "-o", work + "/dvd", "-T"}, {"VIDEO_FORMAT=NTSC"});
    fs::create_directories(work + "/dvd/AUDIO_TS");
    // The marker is written only after the rename, so a crash at any earlier step leaves no marker
    // and the next call rebuilds.
    fs::rename(work + "/dvd", folder);
    fs::remove_all(work);
    { std::ofstream(folder + "/.complete") << "made by the burning tests\n"; }
    return folder;
}

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvane-burn-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void CopyTree(const std::string& from, const std::string& to) {
    fs::copy(from, to, fs::copy_options::recursive);
}

std::string RunTool(const std::vector<std::string>& argv, int* exitCode) {
    process::SpawnOptions options;
    options.argv = argv;
    auto result = process::RunAndCapture(options);
    if (!result) {
        if (exitCode)
            *exitCode = -1;
        return result.Message();
    }
    if (exitCode)
        *exitCode = result->status.exited ? result->status.code : -1;
    return result->output;
}

std::vector<std::string> LsdvdTitles(const std::string& source) {
    std::string out = RunTool({"lsdvd", source});
    std::vector<std::string> titles;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Title: ", 0) == 0)
            titles.push_back(line);
    }
    return titles;
}

PlayerCheck CheckWithPlayerLibraries(const std::string& image) {
    PlayerCheck check;
    if (dvd_reader_t* dvd = DVDOpen(image.c_str())) {
        if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
            if (vmg->tt_srpt)
                check.titles = vmg->tt_srpt->nr_of_srpts;
            // Only the first title's set is probed: eight logical blocks are read from the start
            // of its title VOBs, and readsTitleBlocks needs all eight read and the first four
            // bytes to match the expected start sequence.
            if (vmg->tt_srpt && vmg->tt_srpt->nr_of_srpts > 0) {
                int vts = vmg->tt_srpt->title[0].title_set_nr;
                if (dvd_file_t* vob = DVDOpenFile(dvd, vts, DVD_READ_TITLE_VOBS)) {
                    unsigned char blocks[8 * DVD_VIDEO_LB_LEN];
                    check.readsTitleBlocks = DVDReadBlocks(vob, 0, 8, blocks) == 8 &&
                                             blocks[0] == 0 && blocks[1] == 0 && blocks[2] == 1 &&
                                             blocks[3] == 0xBA;
                    DVDCloseFile(vob);
                }
            }
            ifoClose(vmg);
        }
        DVDClose(dvd);
    }
    dvdnav_t* nav = nullptr;
    if (dvdnav_open(&nav, image.c_str()) == DVDNAV_STATUS_OK) {
        check.navOpens = true;
        int32_t titles = 0;
        if (dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK)
            check.navTitles = titles;
        dvdnav_close(nav);
    }
    return check;
}

void EventLog::Attach(burnengine::TDVDEngineX& engine) {
    engine.OnWriteStatus = [this](const burnengine::WriteStatusEvent& e) { writes.push_back(e); };
    engine.OnEraseStatus = [this](const burnengine::EraseStatusEvent& e) { erases.push_back(e); };
}

bool EventLog::WriteEnded() const {
    // A write has ended once the latest event is anything other than a progress report; an empty
    // log means it has not begun.
    return !writes.empty() && writes.back().status != burnengine::kWriteProgress;
}

bool EventLog::EraseEnded() const {
    return !erases.empty() && erases.back().status != burnengine::kEraseProgress;
}

bool PumpUntil(burnengine::TDVDEngineX& engine, const std::function<bool()>& done,
               std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Each round waits up to 200 ms for events and then processes them, which runs the callbacks
    // that fill an EventLog; the deadline is checked only before a wait, so a false result can
    // come up to one wait after the limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine.WaitForEvents(std::chrono::milliseconds(200));
        engine.ProcessEvents();
    }
    return true;
}

} // namespace morvane::testing
