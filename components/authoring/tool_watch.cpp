#include "components/authoring/tool_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/ioctl.h>
#include <unistd.h>

#include "components/authoring/diagnostic_log.h"
#include "components/authoring/tool_process.h"

namespace morvane::authoring {
namespace {

constexpr size_t kChunk = 1024;
constexpr size_t kExamineAbove = 50;

// The percentage of a band, kept inside it: a tool that writes more than the
// titles' total (menus, overhead) must not run past the band or wrap the
// 16-bit state into a cancel.
int16_t BandValue(int band, int width, int megabytes, int32_t totalMB) {
    if (totalMB == 0)
        return static_cast<int16_t>(band);
    double value = band + static_cast<double>(megabytes) * width / totalMB;
    value = std::clamp(value, static_cast<double>(band), static_cast<double>(band + width));
    return static_cast<int16_t>(value);
}

// Bytes the pipe holds, without removing them; -1 when that cannot be asked.
int Available(int fd) {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    return count;
}

ssize_t ReadSome(int fd, char* into, size_t most) {
    ssize_t n;
    do {
        n = ::read(fd, into, most);
    } while (n < 0 && errno == EINTR);
    return n;
}

void EchoIntoLog(ToolProcess& tool, const char* bytes, size_t count) {
    DiagnosticLog* log = tool.Log();
    if (log && log->IsOpen() && tool.Echo())
        (void)log->Echo(bytes, count);
}

// The text of the first "ERR:" line in `text`, without the marker and the
// blanks around it; empty when there is none.
std::string ErrorLineIn(std::string_view text) {
    auto at = text.find("ERR:");
    if (at == std::string_view::npos)
        return {};
    std::string_view line = text.substr(at + 4);
    line = line.substr(0, line.find_first_of("\r\n"));
    auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = line.find_last_not_of(" \t");
    return std::string(line.substr(first, last - first + 1));
}

} // namespace

ChunkVerdict ExamineChunk(std::string_view chunk, int32_t totalMB) {
    ChunkVerdict verdict;
    if (chunk.find("ERR:") != std::string_view::npos) {
        verdict.kind = ChunkVerdict::Kind::Error;
        verdict.errorLine = ErrorLineIn(chunk);
        return verdict;
    }
    if (auto at = chunk.find("STAT: VOBU"); at != std::string_view::npos) {
        std::string line(chunk.substr(at));
        int vobu = 0, megabytes = 0;
        if (std::sscanf(line.c_str(), "STAT: VOBU %d at %dMB", &vobu, &megabytes) == 2) {
            verdict.kind = ChunkVerdict::Kind::Progress;
            verdict.state = BandValue(70, 20, megabytes, totalMB);
        }
        return verdict;
    }
    if (auto at = chunk.find("STAT: fixing"); at != std::string_view::npos) {
        std::string line(chunk.substr(at));
        int megabytes = 0;
        if (std::sscanf(line.c_str(), "STAT: fixing VOBU at %dMB", &megabytes) == 1) {
            verdict.kind = ChunkVerdict::Kind::Progress;
            verdict.state = BandValue(90, 10, megabytes, totalMB);
        }
    }
    return verdict;
}

WatchOutcome WatchToolRun(ToolProcess& tool, int32_t totalMB, ProgressBeat& beat,
                          std::chrono::milliseconds period) {
    WatchOutcome outcome;
    char buffer[kChunk + 1];
    size_t fill = 0;

    while (tool.Running() == 1) {
        int fd = tool.OutputFd();
        if (fd < 0) {
            if (beat.Report(70) == -1) {
                outcome.cancelled = true;
                break;
            }
        } else if (int count = Available(fd); count > 0) {
            ssize_t n = ReadSome(fd, buffer + fill, kChunk - fill);
            if (n > 0) {
                EchoIntoLog(tool, buffer + fill, static_cast<size_t>(n));
                fill += static_cast<size_t>(n);
            }
            if (fill > kExamineAbove) {
                std::string_view chunk(buffer, fill);
                fill = 0;
                ChunkVerdict verdict = ExamineChunk(chunk, totalMB);
                if (verdict.kind == ChunkVerdict::Kind::Error) {
                    outcome.ok = false;
                    outcome.errorLine = verdict.errorLine;
                    break;
                }
                if (verdict.kind == ChunkVerdict::Kind::Progress &&
                    beat.Report(verdict.state) == -1) {
                    outcome.cancelled = true;
                    break;
                }
            }
        }
        // dvdauthor may go quiet for seconds (while it scans or fixes); the
        // receivers hear the current value meanwhile.
        if (!beat.Beat()) {
            outcome.cancelled = true;
            break;
        }
        // The end of the tool is noticed within a tenth of the period.
        const auto until = std::chrono::steady_clock::now() + period;
        while (tool.Running() == 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(period / 10);
    }

    // Final read: what the tool wrote last is judged only for "ERR:". The
    // bytes still buffered from the loop count too, even when the pipe is
    // empty by now, so a short error message is never missed.
    if (int fd = tool.OutputFd(); fd >= 0 && Available(fd) > 0) {
        ssize_t n = ReadSome(fd, buffer + fill, kChunk - fill);
        if (n > 0) {
            EchoIntoLog(tool, buffer + fill, static_cast<size_t>(n));
            fill += static_cast<size_t>(n);
        }
    }
    if (std::string_view(buffer, fill).find("ERR:") != std::string_view::npos) {
        if (outcome.ok)
            outcome.errorLine = ErrorLineIn(std::string_view(buffer, fill));
        outcome.ok = false;
    }
    return outcome;
}

} // namespace morvane::authoring
