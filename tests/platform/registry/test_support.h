// Test support for the registry store: a registry folder of the test's own,
// running programs, and running code as an ordinary (non-root) user.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"

extern char** environ;

namespace morvane::registry::test {

// A fresh temporary folder set as MORVANE_REGISTRY_DIR for the test's life.
class TempRegistry {
public:
    TempRegistry() {
        char pattern[] = "/tmp/morvane-registry-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        dir_ = made;
        if (const char* old = std::getenv("MORVANE_REGISTRY_DIR"))
            previous_ = old;
        ::setenv("MORVANE_REGISTRY_DIR", dir_.c_str(), 1);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;
    ~TempRegistry() {
        CloseHives();
        if (previous_)
            ::setenv("MORVANE_REGISTRY_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("MORVANE_REGISTRY_DIR");
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Dir() const { return dir_; }
    std::string UserHive() const { return dir_ + "/user.db"; }
    std::string MachineHive() const { return dir_ + "/machine.db"; }

private:
    std::string dir_;
    std::optional<std::string> previous_;
};

// Where a child program's standard error goes.
enum class Stderr { Inherited, Quiet, WithOutput };

// A child program with its standard output on a pipe; killed and reaped on
// destruction if still running.
class ChildProgram {
public:
    explicit ChildProgram(const std::vector<std::string>& argv, Stderr errors = Stderr::Inherited) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (errors == Stderr::Quiet)
            ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        else if (errors == Stderr::WithOutput)
            ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0)
            ::close(out_);
    }

    bool Started() const { return pid_ > 0; }

    // The next line of output (without its newline); nullopt at the end.
    std::optional<std::string> ReadLine() {
        for (;;) {
            auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            char chunk[4096];
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // All remaining output.
    std::string ReadAll() {
        std::string all = std::move(buffer_);
        buffer_.clear();
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            all.append(chunk, static_cast<size_t>(n));
        }
        return all;
    }

    void Kill(int signal) {
        if (pid_ > 0 && !status_)
            ::kill(pid_, signal);
    }

    // The raw wait status.
    int Wait() {
        if (!status_) {
            int raw = 0;
            while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
            }
            status_ = raw;
        }
        return *status_;
    }
    int ExitCode() {
        int raw = Wait();
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

// Runs BODY as a user without special rights and returns what it returns
// ("" for success, else a description of what went wrong). As root, BODY runs
// in a child process as the user "nobody" (root may write any file); as
// anyone else it runs here. The caller arranges the file permissions.
inline std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    if (::geteuid() != 0)
        return body();
    int fds[2];
    if (::pipe(fds) != 0)
        return "cannot create a pipe";
    pid_t pid = ::fork();
    if (pid < 0)
        return "cannot fork";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            result = "cannot become nobody";
        } else {
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            }
        }
        (void)!::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char chunk[1024];
    ssize_t n;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            result.append(chunk, static_cast<size_t>(n));
    ::close(fds[0]);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(raw))
        return "the child running as nobody crashed";
    return result;
}

} // namespace morvane::registry::test
