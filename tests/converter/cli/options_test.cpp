/*
 * Tests ParseOptions, which takes the arguments after the program name and returns either an
 * Options or nothing, with a message written to the error string. One table checks the exact
 * message for each refused command line, one test checks that every option reaches its field and
 * what the defaults are, and one checks that help, version and presets parse to their commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/cli/options.h"

namespace morvane::converter::cli {
namespace {

using Args = std::vector<std::string>;

// Command lines that are refused, with the message ambrel-cli prints.
TEST(OptionsTest, UsageErrorsSayWhatIsWrong) {
    struct Case {
        Args args;
        const char* error;
    };
    // The table shows the parsing rules: a value may follow as the next argument or after "=", an
    // empty value after "--output=" is refused, and options are accepted per command, so
    // "--output" is unknown for estimate.
    const Case cases[] = {
        {{}, "no command given"},
        {{"burn"}, "unknown command \"burn\""},
        {{"--version", "x"}, "--version takes nothing after it"},
        {{"create"}, "no video files given"},
        {{"estimate", "--preset"}, "--preset needs a value"},
        {{"create", "-o"}, "-o needs a value"},
        {{"create", "--output=", "a.mp4"}, "--output needs a folder"},
        {{"create", "--yes=1", "a.mp4"}, "--yes takes no value"},
        {{"create", "--verbose=no", "a.mp4"}, "--verbose takes no value"},
        {{"estimate", "--output", "d", "a.mp4"}, "unknown option \"--output\" for estimate"},
        {{"presets", "-y"}, "unknown option \"-y\" for presets"},
        {{"create", "--colour", "a.mp4"}, "unknown option \"--colour\" for create"},
        {{"create", "--jobs", "3", "a.mp4"}, "--jobs takes 1 or 2, not \"3\""},
        {{"create", "--chapters-every", "1.5", "a.mp4"},
         "--chapters-every takes whole minutes from 1 to 99, not \"1.5\""},
        {{"create", "--chapters-every=100", "a.mp4"},
         "--chapters-every takes whole minutes from 1 to 99, not \"100\""},
        {{"create", "--then", "later", "a.mp4"},
         "--then takes nothing, burn or burn-now, not \"later\""},
        {{"presets", "a.mp4"}, "presets takes no files"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The expected message is printed on failure so that the failing row can be identified.
        EXPECT_FALSE(ParseOptions(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(OptionsTest, EveryOptionSetsItsValue) {
    std::string error;
    // "--" ends option parsing, so "-b.mp4" and "-" after it are taken as video files.
    const auto options =
        ParseOptions({"create", "-o", "out", "--preset=Fit to DVD", "--chapters-every", "5", "-y",
                      "--then=burn-now", "--verbose", "--jobs", "1", "a.mp4", "--", "-b.mp4", "-"},
                     &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->command, Options::Command::Create);
    EXPECT_EQ(options->output, "out");
    EXPECT_EQ(options->preset, "Fit to DVD");
    EXPECT_EQ(options->chaptersEvery, 5);
    EXPECT_TRUE(options->yes);
    EXPECT_TRUE(options->verbose);
    // "--then=burn-now" gives 1; with no --then the value is 2, as the defaults check below shows.
    EXPECT_EQ(options->launchChoice, 1);
    EXPECT_EQ(options->jobs, 1);
    EXPECT_EQ(options->videos, (Args{"a.mp4", "-b.mp4", "-"}));

    const auto defaults = ParseOptions({"estimate", "--jobs=2", "a.mp4"}, &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->command, Options::Command::Estimate);
    EXPECT_EQ(defaults->jobs, 2);
    // The output folder is optional and stays empty when -o or --output is not given.
    EXPECT_FALSE(defaults->output);
    EXPECT_EQ(defaults->launchChoice, 2);
    EXPECT_FALSE(defaults->yes);
}

TEST(OptionsTest, HelpAndVersionEndTheParse) {
    struct Case {
        Args args;
        Options::Command command;
    };
    // "--help" gives Help even after a file and before the unknown "--colour", so no error is
    // raised. "presets --preset 2" parses because --preset is accepted for presets.
    const Case cases[] = {
        {{"help"}, Options::Command::Help},
        {{"-h"}, Options::Command::Help},
        {{"create", "a.mp4", "--help", "--colour"}, Options::Command::Help},
        {{"--version"}, Options::Command::Version},
        {{"version"}, Options::Command::Version},
        {{"presets", "--preset", "2"}, Options::Command::Presets},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ParseOptions(c.args, &error);
        ASSERT_TRUE(options) << c.args[0] << ": " << error;
        EXPECT_EQ(options->command, c.command) << c.args[0];
    }
}

} // namespace
} // namespace morvane::converter::cli
