// torvesk-cli as a user runs it: real genisoimage, real libburn, pseudo-drives
// named in a registry of the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tests/components/burnengine/dvd_fixture.h"

namespace morvane::burner::testing {

// exitCode stays -1 when the program could not be started or did not exit normally.
struct CliResult {
    int exitCode = -1;
    std::string output; // standard output and error
};

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string FileContents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliTest : public ::testing::Test {
protected:
    // The registry folder is made and MORVANE_REGISTRY_DIR is set in this process before any key
    // is opened or program run.
    void SetUp() override {
        dvd_ = morvane::testing::DvdFixtureFolder();
        std::filesystem::create_directories(tmp_.File("registry"));
        ::setenv("MORVANE_REGISTRY_DIR", tmp_.File("registry").c_str(), 1);
    }

    process::SpawnOptions Options(std::vector<std::string> args) {
        process::SpawnOptions options;
        // TORVESK_CLI is the program path and becomes argv[0], ahead of the test's arguments.
        options.argv = {TORVESK_CLI};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        // With stdin on the null device there is no terminal, so a replace question cannot be
        // answered.
        options.stdIn = process::Redirect::Null();
        return options;
    }

    CliResult Run(std::vector<std::string> args) { return Run(Options(std::move(args))); }

    static CliResult Run(const process::SpawnOptions& options) {
        auto run = process::RunAndCapture(options, true);
        // A failed start reports -1, with the error message as the output.
        if (!run)
            return {-1, run.Message()};
        return {run->status.exited ? run->status.code : -1, run->output};
    }

    void SetPseudoDrives(const std::vector<std::string>& entries) {
        auto key = registry::Key::Open(registry::Root::CurrentUser, "SOFTWARE\\Morvane\\Torvesk",
                                       registry::Key::Access::ReadWrite, true);
        ASSERT_TRUE(key);
        key->SetMultiString("PseudoDrives", entries);
    }

    static std::string Contents(const std::string& file) { return FileContents(file); }

    morvane::testing::TempDir tmp_;
    std::string dvd_;
};

} // namespace morvane::burner::testing
