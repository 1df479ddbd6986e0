// The two window programs on a machine without a display: they say so, name
// the variables that were looked at and the command-line program to use, and
// exit 1, rather than being aborted by the window system.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/process/process.h"

namespace {

struct ProgramCase {
    const char* name;
    const char* program;
    const char* instead;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.program;
}

class NoDisplayTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(NoDisplayTest, SaysSoAndExitsOne) {
    morvane::process::SpawnOptions options;
    options.argv = {"env",
                    "-u",
                    "DISPLAY",
                    "-u",
                    "WAYLAND_DISPLAY",
                    "-u",
                    "QT_QPA_PLATFORM",
                    GetParam().program};
    options.stdIn = morvane::process::Redirect::Null();
    auto run = morvane::process::RunAndCapture(options, true);
    ASSERT_TRUE(run) << run.Message();
    EXPECT_TRUE(run->status.exited) << run->status.Describe() << "\n" << run->output;
    EXPECT_EQ(run->status.code, 1) << run->output;
    for (const char* part : {"no display", "DISPLAY", "WAYLAND_DISPLAY", GetParam().instead})
        EXPECT_NE(run->output.find(part), std::string::npos) << part << "\n" << run->output;
}

INSTANTIATE_TEST_SUITE_P(Programs, NoDisplayTest,
                         ::testing::Values(ProgramCase{"Burner", TORVESK, "torvesk-cli"},
                                           ProgramCase{"Converter", AMBREL, "ambrel-cli"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
