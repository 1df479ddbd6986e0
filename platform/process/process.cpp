/*
 * Starts programs with posix_spawn, without a shell, and tracks them until reaped. Spawn resolves
 * the program with FindProgram, turns each Redirect into a file action, resets signal handling
 * through spawn attributes and builds the argv and environment arrays. The resulting Child caches
 * its ExitStatus once Wait or Poll reaps it, after which Kill does nothing. RunAndCapture joins a
 * pipe, Spawn and Wait to collect output.
 */
#include "platform/process/process.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvane::process {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void UniqueFd::reset(int fd) noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

std::optional<Pipe> MakePipe(int capacity) {
    int fds[2];
    // Both ends are close-on-exec, so a child sees the pipe only through a dup2 redirection, whose
    // copy does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    Pipe p{UniqueFd(fds[0]), UniqueFd(fds[1])};
    if (capacity > 0)
        (void)::fcntl(fds[1], F_SETPIPE_SZ, capacity); // the kernel may grant less
    return p;
}

std::string ExitStatus::Describe() const {
    if (exited)
        return "exit code " + std::to_string(code);
    if (signaled)
        return "killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    return "unknown status";
}

namespace {

// A status that is neither an exit nor a termination signal leaves both flags false, which
// Describe reports as unknown.
ExitStatus DecodeStatus(int raw) {
    ExitStatus s;
    if (WIFEXITED(raw)) {
        s.exited = true;
        s.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        s.signaled = true;
        s.signal = WTERMSIG(raw);
    }
    return s;
}

// A directory can pass the X_OK check, so only regular files count.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The environment for the child: ours, with `extra` entries added or replaced.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    // An inherited entry is dropped when an extra entry has its '=' at the same index and the same
    // bytes before it, so "PATH=/bin" is dropped for "PATH=/opt"; every extra entry is appended at
    // the end.
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        bool replaced = false;
        for (const auto& x : extra) {
            auto xeq = x.find('=');
            if (eq != std::string_view::npos && xeq == eq &&
                entry.substr(0, eq) == std::string_view(x).substr(0, xeq)) {
                replaced = true;
                break;
            }
        }
        if (!replaced)
            env.emplace_back(entry);
    }
    for (const auto& x : extra)
        env.push_back(x);
    return env;
}

// The pointers point into `strings`, which must outlive the result and stay unchanged; the
// trailing null ends the array as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

class SpawnActions {
public:
    // ok_ records whether init succeeded, so the destructor destroys only an initialised object.
    SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&a_) == 0; }
    ~SpawnActions() {
        if (ok_)
            ::posix_spawn_file_actions_destroy(&a_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &a_; }
    bool Ok() const { return ok_; }

private:
    posix_spawn_file_actions_t a_{};
    bool ok_ = false;
};

class SpawnAttr {
public:
    SpawnAttr() { ok_ = ::posix_spawnattr_init(&a_) == 0; }
    ~SpawnAttr() {
        if (ok_)
            ::posix_spawnattr_destroy(&a_);
    }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
    posix_spawnattr_t* get() { return &a_; }
    bool Ok() const { return ok_; }

private:
    posix_spawnattr_t a_{};
    bool ok_ = false;
};

// Applies one redirection; files are opened here, in the parent, so that a
// file that cannot be opened is reported before anything starts.
errors::Status AddRedirect(SpawnActions& actions, const Redirect& r, int target,
                           std::vector<UniqueFd>& keep) {
    const errors::Failure cannot{"cannot set up redirections"};
    switch (r.kind) {
    case Redirect::Kind::Inherit:
        return {};
    case Redirect::Kind::Null: {
        int flags = target == 0 ? O_RDONLY : O_WRONLY;
        if (::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null", flags, 0) != 0)
            return cannot;
        return {};
    }
    case Redirect::Kind::File: {
        int flags = r.write ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
        // The parent's descriptor is close-on-exec; only the dup2 copy at target reaches the
        // child.
        UniqueFd fd(::open(r.path.c_str(), flags | O_CLOEXEC, 0644));
        if (!fd)
            return errors::Fail("cannot open " + r.path + ": " + std::strerror(errno));
        bool ok = ::posix_spawn_file_actions_adddup2(actions.get(), fd.get(), target) == 0;
        // Kept even when adddup2 fails, so keep closes it; it must stay open until posix_spawn
        // performs the dup2.
        keep.push_back(std::move(fd));
        if (!ok)
            return cannot;
        return {};
    }
    case Redirect::Kind::Fd:
        if (::posix_spawn_file_actions_adddup2(actions.get(), r.fd, target) != 0)
            return cannot;
        return {};
    }
    return cannot;
}

} // namespace

std::string FindProgram(const std::string& name, const std::string& preferredFolder) {
    if (name.empty())
        return {};
    // A name with a slash is checked as given, with no search.
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? name : std::string();
    if (!preferredFolder.empty()) {
        std::string candidate = preferredFolder;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    const char* path = ::getenv("PATH");
    // An unset PATH falls back to a fixed list; empty elements are skipped rather than meaning the
    // current folder.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty())
            continue;
        std::string candidate = std::string(dir) + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

errors::Result<Child> Spawn(const SpawnOptions& options) {
    if (options.argv.empty())
        return errors::Fail("no program given");
    std::string program = FindProgram(options.argv[0]);
    if (program.empty())
        return errors::Fail("program not found or not executable: " + options.argv[0]);

    SpawnActions actions;
    SpawnAttr attr;
    if (!actions.Ok() || !attr.Ok())
        return errors::Fail("out of memory");
    std::vector<UniqueFd> keep; // files opened for the child, closed after the spawn
    for (auto [redirect, target] : {std::pair{&options.stdIn, 0}, std::pair{&options.stdOut, 1},
                                    std::pair{&options.stdErr, 2}}) {
        if (auto added = AddRedirect(actions, *redirect, target, keep); !added)
            return added.Error();
    }
    if (!options.workingDirectory.empty() &&
        ::posix_spawn_file_actions_addchdir_np(actions.get(), options.workingDirectory.c_str()) !=
            0)
        return errors::Fail("cannot set working directory");

    // The child starts with default signal handling and an empty mask, whatever
    // the parent set up (a CLI may ignore SIGINT or SIGPIPE). A hang-up the
    // parent ignores stays ignored: a program started under nohup passes that
    // on to its tools, so closing the terminal stops none of them.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    struct sigaction hangUp {};
    // Removing SIGHUP from the default set leaves its inherited ignore in force, since exec keeps
    // ignored signals ignored.
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN)
        sigdelset(&all, SIGHUP);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    ::posix_spawnattr_setsigdefault(attr.get(), &all);
    ::posix_spawnattr_setsigmask(attr.get(), &none);
    if (options.newProcessGroup) {
        // Group 0 makes the child lead a new group whose id is its pid, which Kill uses as -pid.
        flags |= POSIX_SPAWN_SETPGROUP;
        ::posix_spawnattr_setpgroup(attr.get(), 0);
    }
    ::posix_spawnattr_setflags(attr.get(), flags);

    std::vector<std::string> argvStrings = options.argv;
    argvStrings[0] = program;
    std::vector<std::string> envStrings = ChildEnvironment(options.extraEnv);
    auto argv = Pointers(argvStrings);
    auto envp = Pointers(envStrings);

    pid_t pid = -1;
    int rc =
        ::posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(), envp.data());
    if (rc != 0)
        return errors::Fail("cannot start " + program + ": " + std::strerror(rc));
    return Child(pid, options.newProcessGroup);
}

// The source's pid becomes -1, so its destructor neither kills nor waits.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), group_(other.group_), status_(std::move(other.status_)) {
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The child this object held is killed and reaped first, so it is not lost.
        Reap();
        pid_ = std::exchange(other.pid_, -1);
        group_ = other.group_;
        status_ = std::move(other.status_);
    }
    return *this;
}

Child::~Child() {
    Reap();
}

void Child::Reap() {
    if (Running()) {
        Kill(SIGKILL);
        (void)Wait();
    }
}

ExitStatus Child::Wait() {
    // A cached status is returned again; an object without a pid, default or moved-from, yields an
    // ExitStatus with both flags false.
    if (status_ || pid_ <= 0)
        return status_.value_or(ExitStatus{});
    int raw = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &raw, 0);
    } while (r < 0 && errno == EINTR);
    // A waitpid failure other than EINTR still stores an empty status, so Running turns false and
    // later calls return at once.
    status_ = r == pid_ ? DecodeStatus(raw) : ExitStatus{};
    return *status_;
}

std::optional<ExitStatus> Child::Poll() {
    if (status_ || pid_ <= 0)
        return status_;
    int raw = 0;
    // WNOHANG makes waitpid return 0 while the child runs, leaving status_ empty; an interrupted
    // call is retried on the next poll.
    pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_)
        status_ = DecodeStatus(raw);
    else if (r < 0 && errno != EINTR)
        status_ = ExitStatus{};
    return status_;
}

std::optional<ExitStatus> Child::WaitFor(std::chrono::milliseconds limit) {
    // Polls every 5 ms until the deadline: a limit of 0 polls once, a limit of 12 ms about four
    // times.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto s = Poll())
            return s;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Child::Kill(int signal) {
    if (!Running())
        return;
    // A negative pid sends the signal to every process in the group.
    if (group_)
        ::kill(-pid_, signal);
    else
        ::kill(pid_, signal);
}

errors::Result<RunResult> RunAndCapture(SpawnOptions options, bool mergeStderr) {
    auto pipe = MakePipe();
    if (!pipe)
        return errors::Fail("cannot create a pipe");
    // Standard output and, when merged, standard error both receive copies of the same write end.
    options.stdOut = Redirect::ToFd(pipe->write.get());
    if (mergeStderr)
        options.stdErr = Redirect::ToFd(pipe->write.get());
    auto child = Spawn(options);
    // Closed right after the spawn, on failure too, so read sees end of file once every child
    // holding a copy closes it.
    pipe->write.reset();
    if (!child)
        return child.Error();
    RunResult result;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(pipe->read.get(), buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // A read interrupted by a signal is retried; end of file or another error ends the loop.
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // The status is collected only after the output is drained, so a child blocked on a full pipe
    // is never waited on.
    result.status = child->Wait();
    return result;
}

} // namespace morvane::process
