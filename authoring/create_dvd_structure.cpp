#include "authoring/create_dvd_structure.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "authoring/diagnostic_log.h"
#include "authoring/tool_process.h"
#include "platform/process/process.h"

namespace morvane::authoring {
namespace {

// Writes the whole file; false (and nothing left behind) when it cannot.
bool WriteScript(const std::string& path, const std::string& bytes, std::string& error) {
    morvane::process::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            fd.reset();
            ::unlink(path.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd.release()) != 0) {
        error = std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int32_t CreateDvdStructure(const DvdStructureJob& job, DiagnosticLog& log,
                           const ProgressFire& fire) {
    const std::string script = ScriptPath(job.script.tempFolder);
    std::string error;
    if (!WriteScript(script, AuthoringScriptBytes(job.script), error)) {
        (void)log.Write("Cannot write %s: %s\r\n", script.c_str(), error.c_str());
        return 1;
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

    bool started = tool.Start({"-x", script}, "-x \"" + script + "\"");
    WatchOutcome outcome;
    if (started)
        outcome = WatchToolRun(tool, totalMB, fire);
    ::unlink(script.c_str());
    tool.Stop();
    tool.Release();

    bool failed = !started || !outcome.ok;
    if (!failed && !outcome.cancelled) {
        // An end the tool did not report ("ERR:") still fails the step: a
        // crash, a kill from outside, a non-zero exit, or a lost wait.
        const auto& status = tool.ExitStatus();
        if (tool.Running() == -1 || !status || !status->Success()) {
            failed = true;
            (void)log.Write("dvdauthor ended with %s\r\n",
                            status ? status->Describe().c_str() : "an unknown status");
        }
    }
    if (failed)
        return 1;
    log.RollBack();
    return 0;
}

} // namespace morvane::authoring
