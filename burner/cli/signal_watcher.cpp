#include "burner/cli/signal_watcher.h"

#include <cerrno>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace morvane::burner::cli {

namespace {

constexpr int kForceAfter = 3;

} // namespace

SignalWatcher::SignalWatcher() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    // Started under nohup (SIGHUP ignored), a closed terminal is none of our
    // business: the signal stays ignored. Blocking it would queue it for the
    // descriptor instead of discarding it.
    struct sigaction hangUp {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN)
        sigaddset(&set_, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    fd_ = ::signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
}

SignalWatcher::~SignalWatcher() {
    if (fd_ >= 0)
        ::close(fd_);
}

void SignalWatcher::Poll() {
    if (fd_ < 0)
        return;
    signalfd_siginfo info{};
    for (;;) {
        ssize_t n = ::read(fd_, &info, sizeof info);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof info))
            return;
        int signal = static_cast<int>(info.ssi_signo);
        if (first_ == 0)
            first_ = signal;
        if (++count_ < kForceAfter)
            continue;
        // Asked three times: the user wants out now, whatever is left.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(signal, &dfl, nullptr);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(signal);
    }
}

} // namespace morvane::burner::cli
