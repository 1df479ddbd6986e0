// The termination signals of torvesk-cli (SIGINT from Ctrl+C, SIGHUP when the
// terminal goes away, SIGTERM) taken as requests to stop in order: they are
// blocked in every thread and read from a signal descriptor by the command's
// own loop, so no system call anywhere is cut short by them. A SIGHUP that
// was ignored when the program started (nohup) stays ignored.
#pragma once

#include <csignal>

namespace morvane::burner::cli {

class SignalWatcher {
public:
    // Must be made before any other thread starts: threads inherit the
    // blocked signals. Child processes start with none blocked.
    SignalWatcher();
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // A descriptor that becomes readable when a signal is pending (for poll).
    int Fd() const { return fd_; }
    // Takes the signals that arrived. A third one ends the program at once,
    // the way the signal itself would have.
    void Poll();
    // The first signal received; 0 for none.
    int Received() const { return first_; }
    int Count() const { return count_; }

    // The exit status for a program stopped by SIGNAL: 128 + its number
    // (130 for SIGINT, 129 for SIGHUP, 143 for SIGTERM).
    static int ExitStatusFor(int signal) { return 128 + signal; }

private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
    int first_ = 0;
    int count_ = 0;
};

} // namespace morvane::burner::cli
