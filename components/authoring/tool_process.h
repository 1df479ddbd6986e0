// Runs an external console program with its standard output and standard
// error in one pipe, lets a watcher thread wait for its end, and lets the
// caller poll the output meanwhile. The program's command line and, when
// echo is on, its raw output go into a diagnostic log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.h"

namespace morvane::authoring {

class DiagnosticLog;

class ToolProcess {
public:
    // `program` is the path of the program (or a name looked up on PATH).
    // With `redirect`, standard output and error go into the output pipe and
    // standard input comes from a pipe nothing is written to. With
    // `waitInCaller`, Start returns only after the program has ended.
    ToolProcess(std::string program, bool redirect, bool waitInCaller);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    void SetLog(DiagnosticLog* log) { log_ = log; }
    void SetEcho(bool echo) { echo_ = echo; }
    DiagnosticLog* Log() const { return log_; }
    bool Echo() const { return echo_; }
    // "NAME=value" entries added to the program's environment.
    void SetEnvironment(std::vector<std::string> entries) { environment_ = std::move(entries); }
    // The folder the program runs in; empty (the default) keeps ours.
    void SetWorkingFolder(std::string folder) { workingFolder_ = std::move(folder); }

    // Starts the program with these arguments (passed as they are, no shell).
    // The command line written to the log is the quoted program, a blank and
    // `displayArguments` (the arguments joined by blanks when empty). False
    // when the program could not be started ("CreateProcess Failed" is
    // logged); running() then stays 0.
    bool Start(const std::vector<std::string>& arguments, const std::string& displayArguments = {});

    // Kills the program when it still runs and waits up to 2000 ms for the
    // watcher to see its end.
    void Stop();
    // Reads what is left in the output pipe (echoing it when a log is set and
    // echo is on) and closes the pipes.
    void Release();

    // 1 while the program runs, 0 after its end, -1 when waiting for it failed.
    int32_t Running() const { return running_.load(); }
    // True from a successful Start until Stop has collected the program's end.
    bool HasProcess() const { return child_.has_value(); }
    pid_t Pid() const { return child_ ? child_->Pid() : -1; }
    // Read end of the output pipe, or -1.
    int OutputFd() const { return outRead_.get(); }
    // How the program ended; set once Stop has collected its end.
    const std::optional<morvane::process::ExitStatus>& ExitStatus() const { return exitStatus_; }
    // True when Stop had to kill the program.
    bool KilledByStop() const { return killedByStop_; }
    // The reason of a failed Start.
    const std::string& StartError() const { return startError_; }

private:
    void Watch(pid_t pid);
    bool WaitForWatcher(std::chrono::milliseconds limit);
    void Collect();

    std::string program_;
    bool redirect_;
    bool waitInCaller_;
    DiagnosticLog* log_ = nullptr;
    bool echo_ = false;
    std::vector<std::string> environment_;
    std::string workingFolder_;

    std::optional<morvane::process::Child> child_;
    std::thread watcher_;
    std::mutex mutex_;
    std::condition_variable watcherDoneSignal_;
    bool watcherDone_ = false;
    std::atomic<int32_t> running_{0};
    std::optional<morvane::process::ExitStatus> exitStatus_;
    bool killedByStop_ = false;
    std::string startError_;

    morvane::process::UniqueFd outRead_;
    morvane::process::UniqueFd inWrite_;
};

} // namespace morvane::authoring
