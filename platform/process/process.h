// Child processes without a shell: posix_spawn with optional redirections and
// pipes, an owned file descriptor type, and waiting with or without a limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/errors/result.h"

namespace morvane::process {

// An owned file descriptor; closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// A pipe whose ends are close-on-exec. `capacity` asks the kernel for that
// many bytes (F_SETPIPE_SZ) and accepts whatever it grants.
struct Pipe {
    UniqueFd read;
    UniqueFd write;
};
[[nodiscard]] std::optional<Pipe> MakePipe(int capacity = 0);

// What the child's standard streams are connected to.
struct Redirect {
    enum class Kind { Inherit, Null, File, Fd };
    Kind kind = Kind::Inherit;
    std::string path;   // Kind::File
    bool write = false; // Kind::File: open for writing (created/truncated, 0644) or reading
    int fd = -1;        // Kind::Fd: dup2'ed into the child (the caller keeps ownership)

    static Redirect Inherit() { return {}; }
    static Redirect Null() { return {Kind::Null, {}, false, -1}; }
    static Redirect ReadFile(std::string p) { return {Kind::File, std::move(p), false, -1}; }
    static Redirect WriteFile(std::string p) { return {Kind::File, std::move(p), true, -1}; }
    static Redirect ToFd(int fd) { return {Kind::Fd, {}, false, fd}; }
};

struct SpawnOptions {
    std::vector<std::string> argv; // argv[0] is the program path (or a name looked up on PATH)
    std::vector<std::string>
        extraEnv; // "NAME=value" entries added to (or replacing in) the current environment
    std::string workingDirectory; // empty: inherit
    Redirect stdIn = Redirect::Inherit();
    Redirect stdOut = Redirect::Inherit();
    Redirect stdErr = Redirect::Inherit();
    bool newProcessGroup = false; // so a whole tree can be signalled
};

// How a child ended.
struct ExitStatus {
    bool exited = false; // ended by exit(); `code` is valid
    int code = -1;
    bool signaled = false; // killed by a signal; `signal` is valid
    int signal = 0;
    bool Success() const { return exited && code == 0; }
    std::string Describe() const; // "exit code 2", "killed by signal 9 (Killed)"
};

// A running (or finished) child. The destructor kills a child that still runs
// (SIGKILL) and reaps it, so no child outlives its owner unnoticed.
class Child {
public:
    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    pid_t Pid() const noexcept { return pid_; }
    bool Running() const noexcept { return pid_ > 0 && !status_; }

    // Blocks until the child ends.
    ExitStatus Wait();
    // Waits at most `limit`; nullopt when it still runs.
    std::optional<ExitStatus> WaitFor(std::chrono::milliseconds limit);
    // Non-blocking check.
    std::optional<ExitStatus> Poll();
    // Sends a signal (to the group when started with newProcessGroup).
    void Kill(int signal);

private:
    friend errors::Result<Child> Spawn(const SpawnOptions&);
    explicit Child(pid_t pid, bool group) : pid_(pid), group_(group) {}
    void Reap(); // kills a child that still runs and waits for it
    pid_t pid_ = -1;
    bool group_ = false;
    std::optional<ExitStatus> status_;
};

// Starts the program; fails, with a readable reason, when the program is not
// found or not executable or a redirect file cannot be opened.
errors::Result<Child> Spawn(const SpawnOptions& options);

// Runs to completion and collects standard output (and standard error, when
// `mergeStderr`) as text. Convenience for short tools.
struct RunResult {
    ExitStatus status;
    std::string output;
};
errors::Result<RunResult> RunAndCapture(SpawnOptions options, bool mergeStderr = true);

// Finds a program: first in `preferredFolder` (when not empty), then on PATH.
// Returns the full path, or an empty string.
std::string FindProgram(const std::string& name, const std::string& preferredFolder = {});

} // namespace morvane::process
