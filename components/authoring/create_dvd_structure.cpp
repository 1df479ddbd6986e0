#include "components/authoring/create_dvd_structure.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/tool_names.h"
#include "components/authoring/tool_process.h"
#include "components/authoring/tool_watch.h"
#include "platform/process/process.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {
namespace {

using morvane::unicode::DisplayUtf8;

// Writes the whole file; fails with the system's reason (and nothing left
// behind) when it cannot.
errors::Status WriteScript(const std::string& path, const std::string& bytes) {
    morvane::process::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd)
        return errors::Fail(std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
            fd.reset();
            ::unlink(path.c_str());
            return errors::Fail(std::move(reason));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd.release()) != 0) {
        std::string reason = std::strerror(errno);
        ::unlink(path.c_str());
        return errors::Fail(std::move(reason));
    }
    return {};
}

// The file dvdauthor wrote last in `folder` (the one a failed write was
// meant for); empty when there is none.
std::string LastWrittenFile(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return {};
    std::string newest;
    timespec newestTime{};
    while (dirent* entry = ::readdir(listing)) {
        struct stat st {};
        if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        const timespec t = st.st_mtim;
        if (newest.empty() || t.tv_sec > newestTime.tv_sec ||
            (t.tv_sec == newestTime.tv_sec && t.tv_nsec >= newestTime.tv_nsec)) {
            newest = entry->d_name;
            newestTime = t;
        }
    }
    ::closedir(listing);
    return newest;
}

// dvdauthor reports a full disk as a failed write without the system's
// reason ("Error 0 -- Success -- writing data"); the file system tells it.
bool NoSpaceLeft(const std::string& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return false;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024;
}

std::string DescribeToolError(const std::string& outputFolder, const std::string& errorLine) {
    const std::string videoTs = outputFolder + "/VIDEO_TS";
    if (NoSpaceLeft(videoTs)) {
        const std::string file = LastWrittenFile(videoTs);
        return "no space left on device while writing " +
               DisplayUtf8(file.empty() ? videoTs : file);
    }
    return "dvdauthor could not make the DVD structure: " + DisplayUtf8(errorLine);
}

} // namespace

StepResult CreateDvdStructure(const DvdStructureJob& job, DiagnosticLog& log, ProgressBeat& beat) {
    const std::string script = ScriptPath(job.script.tempFolder);
    ToolNames names(job.script.tempFolder, AuthoringScriptPaths(job.script));
    if (!names.Ok()) {
        (void)log.Write("Cannot name the files for dvdauthor: %s\r\n", names.Error().c_str());
        return errors::Fail("the files could not be named for dvdauthor: " + names.Error());
    }
    const std::string bytes = AuthoringScriptBytes(
        job.script, [&names](const std::string& path) { return names.For(path); });
    if (errors::Status written = WriteScript(script, bytes); !written) {
        (void)log.Write("Cannot write %s: %s\r\n", script.c_str(), written.Message().c_str());
        return errors::Fail("the authoring script " + DisplayUtf8(script) +
                            " could not be written: " + written.Message());
    }

    const auto totalMB = static_cast<int32_t>(std::min<int64_t>(job.totalSizeKB / 1024, INT32_MAX));
    log.MarkPosition();

    std::string program = morvane::process::FindProgram("dvdauthor", job.toolFolder);
    if (program.empty())
        program = "dvdauthor";
    ToolProcess tool(program, true, false);
    tool.SetLog(&log);
    tool.SetEcho(true);
    // dvdauthor wants a default video format for the video manager; the disc's
    // standard is the first title's.
    bool pal = !job.script.titles.empty() && job.script.titles.front().isPal;
    tool.SetEnvironment({pal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"});
    tool.SetWorkingFolder(names.WorkingFolder());

    bool started = tool.Start({"-x", names.OnCommandLine(script)}, "-x \"" + script + "\"");
    WatchOutcome outcome;
    if (started)
        outcome = WatchToolRun(tool, totalMB, beat);
    ::unlink(script.c_str());
    tool.Stop();
    tool.Release();
    (void)beat.Beat();

    if (!started)
        return errors::Fail("dvdauthor could not be started: " + tool.StartError());
    if (!outcome.ok)
        return errors::Fail(DescribeToolError(job.script.outputFolder, outcome.errorLine));
    if (!outcome.cancelled) {
        // An end the tool did not report ("ERR:") still fails the step: a
        // crash, a kill from outside, a non-zero exit, or a lost wait.
        const auto& status = tool.ExitStatus();
        if (tool.Running() == -1 || !status || !status->Success()) {
            const std::string how = status ? status->Describe() : "an unknown status";
            (void)log.Write("dvdauthor ended with %s\r\n", how.c_str());
            return errors::Fail("dvdauthor ended with " + how);
        }
    }
    log.RollBackKeepingWarnings();
    // A stop asked for at the very end still counts: the build then keeps
    // no disc.
    return beat.StopAsked() ? StepEnd::Stopped : StepEnd::Done;
}

} // namespace morvane::authoring
