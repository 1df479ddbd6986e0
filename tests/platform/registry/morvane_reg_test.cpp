/*
 * Tests the command-line tool at MORVANE_REG_TOOL by running it as a child process against a
 * temporary registry. Each test checks the tool's exit code and what it prints. The commands used
 * are set, get, delete, export and --version. A key is written as a root name, short or long and
 * in any case, followed by a path using backslashes or slashes. Exit code 0 means success, 1 a
 * missing key or value, and 2 a usage or data error; some tests also read the store directly to
 * check that the tool and the library agree.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;

namespace {

// The exit code and captured output of one finished run of the tool.
struct ToolRun {
    int exitCode;
    std::string out; // standard output only, unless asked otherwise
};

class MorvaneReg : public ::testing::Test {
protected:
    reg::test::TempRegistry registry;

    // Puts the tool's path before the arguments, reads all of its output, and only then takes the
    // exit code.
    static ToolRun Run(std::vector<std::string> args,
                       reg::test::Stderr errors = reg::test::Stderr::Quiet) {
        std::vector<std::string> command{MORVANE_REG_TOOL};
        command.insert(command.end(), args.begin(), args.end());
        reg::test::ChildProgram tool(command, errors);
        std::string out = tool.ReadAll();
        return {tool.ExitCode(), out};
    }
};

TEST_F(MorvaneReg, SetThenGetRoundTripsEveryType) {
    struct Case {
        std::vector<std::string> typeAndData;
        std::string printed;
    };
    // DWORD accepts decimal, 0x hex, and -1, which wraps to 4294967295. Binary accepts hex pairs
    // split by spaces, commas or colons and prints them as lowercase hex with no separators.
    // multi_sz takes one argument per string and keeps an empty one.
    const Case cases[] = {
        {{"dword", "42"}, "42\n"},
        {{"DWORD", "0xFFFFFFFF"}, "4294967295\n"},
        {{"dword", "-1"}, "4294967295\n"},
        {{"sz", "C:\\Program Files\\x \"quoted\""}, "C:\\Program Files\\x \"quoted\"\n"},
        {{"sz", ""}, "\n"},
        {{"multi_sz", "Keys", "", "Links"}, "Keys\n\nLinks\n"},
        {{"binary", "01 02 ff"}, "0102ff\n"},
        {{"REG_BINARY", "00,7f:80"}, "007f80\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own value name v0, v1 and so on, so the direct reads below know v0 is
        // the DWORD 42 and v5 the multi-string.
        std::string name = "v" + std::to_string(n++);
        std::vector<std::string> args{"set", "HKCU\\SOFTWARE\\Morvane\\Ambrel", name};
        args.insert(args.end(), c.typeAndData.begin(), c.typeAndData.end());
        ASSERT_EQ(Run(args).exitCode, 0) << name;
        ToolRun got = Run({"get", "HKCU\\SOFTWARE\\Morvane\\Ambrel", name});
        EXPECT_EQ(got.exitCode, 0) << name;
        EXPECT_EQ(got.out, c.printed) << name;
    }
    // What the tool wrote is what the store holds.
    auto key = reg::Key::Open(reg::Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadDWord("v0"), 42u);
    EXPECT_EQ(key->ReadMultiString("v5"), (std::vector<std::string>{"Keys", "", "Links"}));
}

TEST_F(MorvaneReg, AcceptsEveryWayOfWritingAKey) {
    ASSERT_EQ(
        Run({"set", "HKEY_LOCAL_MACHINE/SOFTWARE/Morvane/AppPaths", "Torvesk", "sz", "/opt/t"})
            .exitCode,
        0);
    // Long and short root names, any case, slashes or backslashes, and a trailing slash all name
    // the same key, and "torvesk" matches the value stored as "Torvesk".
    for (const char* key : {"HKLM\\SOFTWARE\\Morvane\\AppPaths", "hklm/software/morvane/apppaths/",
                            "HKEY_LOCAL_MACHINE\\Software/Morvane\\AppPaths"}) {
        ToolRun got = Run({"get", key, "torvesk"});
        EXPECT_EQ(got.exitCode, 0) << key;
        EXPECT_EQ(got.out, "/opt/t\n") << key;
    }
    // The key's default value has the empty name.
    ASSERT_EQ(Run({"set", "HKCR\\Vobrix.DVDCreater", "", "sz", "DVD Creater"}).exitCode, 0);
    EXPECT_EQ(Run({"get", "HKCR\\Vobrix.DVDCreater", ""}).out, "DVD Creater\n");
}

TEST_F(MorvaneReg, ReportsWhatIsMissingOrWrong) {
    ASSERT_EQ(Run({"set", "HKCU\\A", "x", "dword", "1"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit 1 covers a missing key or value. Exit 2 covers get without a value name, an unknown
    // type, a DWORD with extra characters or above 4294967295, an odd count of hex digits, a
    // second string for sz, an unknown root, deleting a bare root, an unknown command, and no
    // arguments.
    const Case cases[] = {
        {{"get", "HKCU\\Missing", "x"}, 1},
        {{"get", "HKCU\\A", "missing"}, 1},
        {{"delete", "HKCU\\A", "missing"}, 1},
        {{"delete", "HKCU\\Missing"}, 1},
        {{"get", "HKCU\\A"}, 2},
        {{"set", "HKCU\\A", "x", "qword", "1"}, 2},
        {{"set", "HKCU\\A", "x", "dword", "12x"}, 2},
        {{"set", "HKCU\\A", "x", "dword", "4294967296"}, 2},
        {{"set", "HKCU\\A", "x", "binary", "123"}, 2},
        {{"set", "HKCU\\A", "x", "sz", "a", "b"}, 2},
        {{"get", "HKXY\\A", "x"}, 2},
        {{"delete", "HKCU"}, 2},
        {{"frobnicate"}, 2},
        {{}, 2},
    };
    for (const auto& c : cases) {
        ToolRun got = Run(c.args);
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(got.exitCode, c.exitCode) << shown;
        // Each of these errors leaves standard output empty.
        EXPECT_EQ(got.out, "") << shown;
    }
    // Nothing of that changed the value.
    EXPECT_EQ(Run({"get", "HKCU\\A", "x"}).out, "1\n");
}

TEST_F(MorvaneReg, DeletesValuesAndKeys) {
    ASSERT_EQ(Run({"set", "HKCU\\App\\Sub", "x", "dword", "1"}).exitCode, 0);
    ASSERT_EQ(Run({"set", "HKCU\\App", "y", "dword", "2"}).exitCode, 0);
    // Value names and key paths match in any case, and deleting the key App also removes its
    // subkey Sub.
    EXPECT_EQ(Run({"delete", "HKCU\\App", "Y"}).exitCode, 0);
    EXPECT_EQ(Run({"get", "HKCU\\App", "y"}).exitCode, 1);
    EXPECT_EQ(Run({"delete", "HKCU\\app"}).exitCode, 0);
    EXPECT_EQ(Run({"get", "HKCU\\App\\Sub", "x"}).exitCode, 1);
}

TEST_F(MorvaneReg, ExportsAReadableDump) {
    ASSERT_EQ(
        Run({"set", "HKCU\\SOFTWARE\\Morvane\\Ambrel", "LanguageIndex", "dword", "1"}).exitCode, 0);
    ASSERT_EQ(Run({"set", "HKCU\\SOFTWARE\\Morvane\\Ambrel", "LastOutputFolder", "sz",
                   "/home/u/My \"DVD\""})
                  .exitCode,
              0);
    ASSERT_EQ(
        Run({"set", "HKCU\\SOFTWARE\\Morvane\\Brannoc\\Links", "Keys", "multi_sz", "k1", "k2"})
            .exitCode,
        0);
    ASSERT_EQ(Run({"set", "HKLM\\SOFTWARE\\Morvane", "Blob", "binary", "0aff"}).exitCode, 0);

    // Each key gets a header with the long root name and the stored spelling of the path, then its
    // values, then a blank line. Keys without values still appear. DWORDs print as 8 hex digits,
    // strings with escaped quotes, and multi-strings as quoted lists.
    ToolRun user = Run({"export", "hkcu\\software\\morvane"});
    ASSERT_EQ(user.exitCode, 0);
    EXPECT_EQ(user.out, "[HKEY_CURRENT_USER\\SOFTWARE\\Morvane]\n\n"
                        "[HKEY_CURRENT_USER\\SOFTWARE\\Morvane\\Ambrel]\n"
                        "\"LanguageIndex\"=dword:00000001\n"
                        "\"LastOutputFolder\"=\"/home/u/My \\\"DVD\\\"\"\n\n"
                        "[HKEY_CURRENT_USER\\SOFTWARE\\Morvane\\Brannoc]\n\n"
                        "[HKEY_CURRENT_USER\\SOFTWARE\\Morvane\\Brannoc\\Links]\n"
                        "\"Keys\"=multi_sz:\"k1\",\"k2\"\n\n");

    // With no key given, the export covers both hives, and binary data prints as comma-separated
    // hex after "hex:".
    ToolRun all = Run({"export"});
    ASSERT_EQ(all.exitCode, 0);
    EXPECT_NE(all.out.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Morvane]\n\"Blob\"=hex:0a,ff\n"),
              std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find("\"LanguageIndex\"=dword:00000001"), std::string::npos);
    // Exporting a key that does not exist exits with 1.
    EXPECT_EQ(Run({"export", "HKCU\\Nothing"}).exitCode, 1);
}

TEST_F(MorvaneReg, PrintsTheProjectVersionBuiltIntoIt) {
    ToolRun got = Run({"--version"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, std::string("morvane-reg ") + MORVANE_PROJECT_FILE_VERSION + "\n");
    // The same version string can also be read back from the tool's own file.
    EXPECT_EQ(morvane::version::ReadFileVersion(MORVANE_REG_TOOL), MORVANE_PROJECT_FILE_VERSION);
}

TEST_F(MorvaneReg, TellsWhereADamagedSettingsFileIsKept) {
    // The user hive file is replaced with bytes that are not a database before the tool runs.
    std::ofstream(registry.UserHive(), std::ios::binary) << "not a database";
    ToolRun got = Run({"set", "HKCU\\SOFTWARE\\Morvane\\Ambrel", "Preset", "dword", "2"},
                      reg::test::Stderr::WithOutput);
    EXPECT_EQ(got.exitCode, 0) << got.out;
    // With Stderr::WithOutput, the notice appears in the captured text and names both the damaged
    // file and its kept copy.
    EXPECT_NE(got.out.find(registry.UserHive() + " was damaged"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find(registry.UserHive() + ".damaged-"), std::string::npos) << got.out;
    // The value went into the fresh hive, and the notice is not repeated.
    got = Run({"get", "HKCU\\SOFTWARE\\Morvane\\Ambrel", "Preset"}, reg::test::Stderr::WithOutput);
    EXPECT_EQ(got.exitCode, 0);
    // The output is only "2\n", with no second notice.
    EXPECT_EQ(got.out, "2\n");
}

} // namespace
