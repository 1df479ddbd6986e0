// ambrel-cli run as a program by the tests: in the foreground with its
// output collected, or in the background in a process group of its own (as
// a terminal runs it) with its standard error read as it comes.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "shell/regedit.h"
#include "tests/converter/component_fixture.h"

namespace morvane::converter::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Whether a run's standard error shows it under way and not yet at its end:
// a progress line from 10 % to 90 %. Progress is shown in tenths, and a fast
// run may pass a tenth between two looks, so any of them counts.
inline bool UnderWay(const std::string& err) {
    for (int tenth = 10; tenth <= 90; tenth += 10)
        if (err.find("Progress: " + std::to_string(tenth) + "%") != std::string::npos)
            return true;
    return false;
}

// A program started in the background; its standard error is read while
// waiting, so it never blocks on a full pipe.
class BackgroundCli {
public:
    // `launcher`: a program that starts ambrel-cli (e.g. {"nohup"}).
    BackgroundCli(std::vector<std::string> args, std::vector<std::string> extraEnv = {},
                  std::vector<std::string> launcher = {}) {
        std::optional<morvane::process::Pipe> pipe = morvane::process::MakePipe();
        if (!pipe)
            return;
        morvane::process::SpawnOptions options;
        options.argv = std::move(launcher);
        options.argv.push_back(AMBREL_CLI);
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.extraEnv = std::move(extraEnv);
        options.stdIn = morvane::process::Redirect::Null();
        options.stdOut = morvane::process::Redirect::Null();
        options.stdErr = morvane::process::Redirect::ToFd(pipe->write.get());
        options.newProcessGroup = true;
        if (auto child = morvane::process::Spawn(options))
            child_ = std::move(*child);
        pipe->write.reset();
        read_ = std::move(pipe->read);
    }
    bool Started() const { return child_.has_value(); }
    pid_t Group() const { return child_ ? child_->Pid() : -1; }

    // Reads standard error until `text` shows (true) or the program closes
    // it or `limit` passes (false).
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::minutes(3)) {
        return WaitUntil(
            [&](const std::string& err) { return err.find(text) != std::string::npos; }, limit);
    }
    // The same for a condition on everything read so far.
    bool WaitUntil(const std::function<bool(const std::string&)>& shown,
                   std::chrono::seconds limit = std::chrono::minutes(3)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!shown(err_)) {
            if (std::chrono::steady_clock::now() > deadline || !ReadSome())
                return false;
        }
        return true;
    }
    // Reads to the end and waits for the program.
    morvane::process::ExitStatus Finish() {
        while (ReadSome()) {
        }
        return child_->Wait();
    }
    const std::string& Err() const { return err_; }

private:
    bool ReadSome() {
        pollfd fd{read_.get(), POLLIN, 0};
        if (::poll(&fd, 1, 1000) <= 0)
            return true; // nothing yet
        char buffer[4096];
        const ssize_t got = ::read(read_.get(), buffer, sizeof buffer);
        if (got <= 0)
            return false;
        err_.append(buffer, static_cast<size_t>(got));
        return true;
    }

    std::optional<morvane::process::Child> child_;
    morvane::process::UniqueFd read_;
    std::string err_;
};

class CliTest : public ComponentTest {
protected:
    CliRun Cli(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
        morvane::process::SpawnOptions options;
        options.argv = {AMBREL_CLI};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.extraEnv = std::move(extraEnv);
        options.stdIn = morvane::process::Redirect::Null();
        options.stdOut = morvane::process::Redirect::WriteFile(work_ / "stdout.txt");
        options.stdErr = morvane::process::Redirect::WriteFile(work_ / "stderr.txt");
        auto child = morvane::process::Spawn(options);
        EXPECT_TRUE(child) << (child ? "" : child.Message());
        CliRun run;
        if (!child)
            return run;
        morvane::process::ExitStatus status = child->Wait();
        run.exitCode = status.exited ? status.code : 128 + status.signal;
        run.out = ReadFile(work_ / "stdout.txt");
        run.err = ReadFile(work_ / "stderr.txt");
        return run;
    }
    std::string Copy(const std::string& clip, const std::string& name) {
        const std::string path = work_ / ("videos/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(clip, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    static morvane::shell::TRegedit Settings() {
        return morvane::shell::TRegedit("SOFTWARE\\Morvane\\Ambrel");
    }
    // A stand-in for the installed burner, named in AppPaths: writes its
    // arguments, one a line, then runs `tail` (e.g. "exit 3").
    std::string InstallBurner(const std::string& tail = "exit 0") {
        const std::string burner = work_.Write(
            "bin/torvesk",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n" + tail +
                "\n");
        std::filesystem::permissions(burner, std::filesystem::perms::owner_all);
        morvane::shell::TRegedit("SOFTWARE\\Morvane\\AppPaths",
                                 morvane::shell::TRegedit::Root::LocalMachine)
            .WriteString("Torvesk", burner);
        return burner;
    }
};

inline std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const size_t at = trimmed.rfind('\n');
    return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

} // namespace morvane::converter::test
