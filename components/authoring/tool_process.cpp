#include "components/authoring/tool_process.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/authoring/diagnostic_log.h"

namespace morvane::authoring {

using morvane::process::Redirect;
using morvane::process::SpawnOptions;

namespace {
// The output pipe is large so that the program never blocks on it between
// two polls of the caller; the kernel may grant less.
constexpr int kPipeCapacity = 4194304;
constexpr size_t kBlock = 1024;
} // namespace

ToolProcess::ToolProcess(std::string program, bool redirect, bool waitInCaller)
    : program_(std::move(program)), redirect_(redirect), waitInCaller_(waitInCaller) {}

ToolProcess::~ToolProcess() {
    if (child_ && running_.load() == 1)
        child_->Kill(SIGKILL);
    if (watcher_.joinable())
        watcher_.join();
    Collect();
}

bool ToolProcess::Start(const std::vector<std::string>& arguments,
                        const std::string& displayArguments) {
    std::string shown = displayArguments;
    if (shown.empty()) {
        for (size_t i = 0; i < arguments.size(); ++i)
            shown += (i ? " " : "") + arguments[i];
    }
    std::string commandLine = "\"" + program_ + "\" " + shown;
    if (log_)
        (void)log_->WriteAtPosition("%s\n", commandLine.c_str());

    SpawnOptions options;
    options.argv.push_back(program_);
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.extraEnv = environment_;
    options.workingDirectory = workingFolder_;

    std::optional<morvane::process::Pipe> in, out;
    if (redirect_) {
        in = morvane::process::MakePipe();
        out = morvane::process::MakePipe(kPipeCapacity);
        if (in && out) {
            options.stdIn = Redirect::ToFd(in->read.get());
            options.stdOut = Redirect::ToFd(out->write.get());
            options.stdErr = Redirect::ToFd(out->write.get());
        }
    }

    startError_.clear();
    auto child = (redirect_ && !(in && out)) ? morvane::errors::Result<morvane::process::Child>(
                                                   morvane::errors::Fail("cannot create the pipes"))
                                             : morvane::process::Spawn(options);
    if (!child) {
        startError_ = child.Message();
        if (log_)
            (void)log_->WriteAtPosition("CreateProcess Failed\r\n");
        return false;
    }
    if (redirect_) {
        // The child holds its own copies; the parent keeps the ends it reads
        // from and (never) writes to.
        outRead_ = std::move(out->read);
        inWrite_ = std::move(in->write);
    }
    child_ = *std::move(child);
    running_.exchange(1);
    pid_t pid = child_->Pid();
    if (waitInCaller_) {
        Watch(pid);
        return true;
    }
    watcher_ = std::thread([this, pid] { Watch(pid); });
    return true;
}

// Waits for the end of the program without reaping it, so that its process
// id stays reserved until the owning thread collects it in Stop.
void ToolProcess::Watch(pid_t pid) {
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (r != 0 && errno == EINTR);
    running_.exchange(r == 0 ? 0 : -1);
    {
        std::lock_guard lock(mutex_);
        watcherDone_ = true;
    }
    watcherDoneSignal_.notify_all();
}

bool ToolProcess::WaitForWatcher(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return watcherDoneSignal_.wait_for(lock, limit, [this] { return watcherDone_; });
}

void ToolProcess::Collect() {
    if (!child_)
        return;
    exitStatus_ = child_->Wait();
    child_.reset();
}

void ToolProcess::Stop() {
    if (!child_)
        return;
    if (running_.load() != 0) {
        child_->Kill(SIGKILL);
        killedByStop_ = true;
    }
    if (!waitInCaller_ && !WaitForWatcher(std::chrono::milliseconds(2000)))
        return; // the destructor collects it
    if (watcher_.joinable())
        watcher_.join();
    Collect();
}

void ToolProcess::Release() {
    if (outRead_) {
        if (log_) {
            // Never block here: a program that left a child behind may keep
            // the pipe open.
            int flags = ::fcntl(outRead_.get(), F_GETFL);
            if (flags >= 0)
                (void)::fcntl(outRead_.get(), F_SETFL, flags | O_NONBLOCK);
            char block[kBlock];
            for (;;) {
                ssize_t n = ::read(outRead_.get(), block, sizeof block);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n > 0 && echo_)
                    (void)log_->Echo(block, static_cast<size_t>(n));
                if (n < static_cast<ssize_t>(sizeof block))
                    break;
            }
        }
        outRead_.reset();
    }
    inWrite_.reset();
}

} // namespace morvane::authoring
