/*
 * Checks the per-program diagnostic log. Each DiagnosticLog appends a header built from the kernel
 * release to <Documents>/Morvane/<program>_log.txt, then writes printf-style lines, and it can
 * mark a position and later cut or filter everything written after it. The fixture points the home
 * folder at a fresh temporary folder and creates the log folder before each test, so every test
 * starts without a log file. ExpectedHeader rebuilds the header from uname, so file contents are
 * compared byte for byte. Several tests open two logs on one file to show that both append and
 * neither overwrites the other.
 */
#include "components/authoring/diagnostic_log.h"

#include <filesystem>
#include <string>

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "components/authoring/documents_folder.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
using morvane::test::UseHome;
namespace {

using morvane::test::ReadFile;

class DiagnosticLogTest : public ::testing::Test {
protected:
    // Redirects the home folder before anything reads it, so DocumentsFolder and the log path
    // resolve inside the temporary folder; tests that need the folder missing or blocked remove it
    // afterwards.
    void SetUp() override {
        morvane::test::UseHome(home.Path());
        std::filesystem::create_directories(LogFolder());
    }
    std::string LogFolder() const { return home.Path() + "/Documents/Morvane"; }
    // The file name follows the running executable, which the first test pins to
    // authoring_core_test.
    std::string LogFile() const { return LogFolder() + "/" + HostProgramName() + "_log.txt"; }

    morvane::test::TempFolder home;
};

// Rebuilds the header a new log writes by parsing the first three numbers of the kernel release:
// for a release such as 6.8.12-generic the second line reads "OS Info 6 8 6.8.12-generic 12 0".
// Any part sscanf cannot read stays 0.
std::string ExpectedHeader() {
    utsname u{};
    ::uname(&u);
    int major = 0, minor = 0, patch = 0;
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch);
    return "\r\n====== Module Vobrix Log Version = 1,1,1,113 ======\r\nOS Info " +
           std::to_string(major) + " " + std::to_string(minor) + " " + u.release + " " +
           std::to_string(patch) + " 0\r\n";
}

TEST_F(DiagnosticLogTest, FileIsNamedAfterTheHostProgramAndStartsWithTheHeader) {
    EXPECT_EQ(HostProgramName(), "authoring_core_test");
    {
        DiagnosticLog log("Vobrix");
        ASSERT_TRUE(log.IsOpen());
        EXPECT_EQ(log.Path(), LogFile());
        EXPECT_EQ(log.Write("Save %s\r\n", "/out/dvd"), 0);
    }
    EXPECT_EQ(ReadFile(LogFile()), ExpectedHeader() + "Save /out/dvd\r\n");
}

TEST_F(DiagnosticLogTest, DocumentsFolderComesFromUserDirsWhenTheEnvironmentHasNone) {
    ::unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::create_directories(home.Path() + "/.config");
    {
        std::ofstream dirs(home.Path() + "/.config/user-dirs.dirs");
        dirs << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    EXPECT_EQ(DocumentsFolder(), home.Path() + "/Dokumente");
    std::filesystem::remove(home.Path() + "/.config/user-dirs.dirs");
    // Without the file, the fallback is Documents under the home folder.
    EXPECT_EQ(DocumentsFolder(), home.Path() + "/Documents");
}

TEST_F(DiagnosticLogTest, AMissingMorvaneFolderIsCreated) {
    // Removing Documents as well shows that the log creates the missing Morvane folder together
    // with its parent.
    std::filesystem::remove_all(home.Path() + "/Documents");
    {
        DiagnosticLog log("Vobrix");
        ASSERT_TRUE(log.IsOpen());
        EXPECT_EQ(log.Write("Save %s\r\n", "x"), 0);
    }
    EXPECT_EQ(ReadFile(LogFile()), ExpectedHeader() + "Save x\r\n");
}

TEST_F(DiagnosticLogTest, ALogThatCannotBeCreatedStaysClosedAndWritesReportIt) {
    std::filesystem::remove_all(LogFolder());
    // A regular file at the folder's path makes creating both the folder and the log fail.
    std::ofstream(LogFolder()) << "a file where the folder belongs";
    DiagnosticLog log("Vobrix");
    EXPECT_FALSE(log.IsOpen());
    // On a closed log, Write and Echo return 1 instead of 0, marking and rolling back must not
    // fail, and the blocking file is left as it was.
    EXPECT_EQ(log.Write("Save %s\r\n", "x"), 1);
    EXPECT_EQ(log.Echo("abc", 3), 1);
    log.MarkPosition();
    log.RollBack();
    EXPECT_TRUE(std::filesystem::is_regular_file(LogFolder()));
}

TEST_F(DiagnosticLogTest, TwoLogsAppendTwoHeadersAndInterleaveWithoutOverwriting) {
    {
        DiagnosticLog first("Vobrix");
        DiagnosticLog second("Vobrix");
        EXPECT_EQ(first.Write("one\r\n"), 0);
        EXPECT_EQ(second.Write("two\r\n"), 0);
        EXPECT_EQ(first.Write("three\r\n"), 0);
    }
    std::string h = ExpectedHeader();
    // Each open appends its own header before any text is written, and the lines from the two logs
    // land in call order.
    EXPECT_EQ(ReadFile(LogFile()), h + h + "one\r\ntwo\r\nthree\r\n");
}

TEST_F(DiagnosticLogTest, RollBackCutsEverythingWrittenAfterTheMark) {
    DiagnosticLog log("Vobrix");
    // The mark records the current end; RollBack removes the command line and echoed output
    // written after it, and the next Write continues from the mark.
    log.Write("before\r\n");
    log.MarkPosition();
    log.WriteAtPosition("%s\n", "\"dvdauthor\" -x \"script\"");
    log.Echo("STAT: VOBU 1 at 0MB\n", 20);
    log.RollBack();
    log.Write("after\r\n");
    EXPECT_EQ(ReadFile(LogFile()), ExpectedHeader() + "before\r\nafter\r\n");
    EXPECT_EQ(log.MarkCount(), 1u); // the mark of Open stays
}

// A tool run that succeeded keeps its command line and its warnings, nothing
// else; without warnings it leaves nothing, as a plain roll-back.
TEST_F(DiagnosticLogTest, RollBackKeepingWarningsKeepsTheCommandLineAndTheWarnings) {
    // output is the tool text echoed after the command line, and kept is what must remain between
    // "before" and "after".
    struct Case {
        std::string output;
        std::string kept;
    };
    const std::string command = "\"dvdauthor\" -x \"script\"\n";
    // The cases cover no warnings (nothing kept), warnings among INFO lines (the command plus each
    // WARN line), carriage-return progress lines with an unended last warning (each kept line ends
    // in \n), and empty output.
    const Case cases[] = {
        {"STAT: VOBU 1 at 0MB\nINFO: fine\n", ""},
        {"INFO: 2 buttons\nWARN: Button y coordinates are odd for button 1: 71..102\nINFO: x\n"
         "WARN: Button y coordinates are odd for button 2: 115..146\n",
         command + "WARN: Button y coordinates are odd for button 1: 71..102\n"
                   "WARN: Button y coordinates are odd for button 2: 115..146\n"},
        // Progress lines ended by a carriage return; a last line without an end.
        {"STAT: VOBU 1 at 0MB\rWARN: Skipping sector\rSTAT: VOBU 2 at 1MB\rWARN: last",
         command + "WARN: Skipping sector\nWARN: last\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a new file, so the expected text holds exactly one header.
        std::filesystem::remove(LogFile());
        {
            DiagnosticLog log("Vobrix");
            log.Write("before\r\n");
            log.MarkPosition();
            log.WriteAtPosition("%s", command.c_str());
            log.Echo(c.output.data(), c.output.size());
            log.RollBackKeepingWarnings();
            // Keeping warnings also drops the mark, leaving only the one made at open.
            EXPECT_EQ(log.MarkCount(), 1u);
            log.Write("after\r\n");
        }
        EXPECT_EQ(ReadFile(LogFile()), ExpectedHeader() + "before\r\n" + c.kept + "after\r\n")
            << c.output;
    }
}

// Another writer of the file (the host program's own messages) appends
// between the log's lines: the tool's text after the mark goes after it,
// and the roll-back leaves it whole.
TEST_F(DiagnosticLogTest, ToolTextNeverOverwritesAnotherWritersLines) {
    DiagnosticLog log("Vobrix");
    log.Write("Save x\r\n");
    DiagnosticLog other("Vobrix");
    // The second log writes its own header and line between the first log's line and its mark.
    other.Write("[mpeg @ 0x1] warning\n");
    log.MarkPosition();
    log.WriteAtPosition("%s\n", "\"dvdauthor\" -x \"script\"");
    log.Echo("STAT: VOBU 1 at 0MB\n", 20);
    log.RollBack();
    log.Write("Out Save = S_OK\r\n");
    const std::string h = ExpectedHeader();
    // The other writer's header and line survive whole, and none of the rolled-back tool text
    // remains.
    EXPECT_EQ(ReadFile(LogFile()),
              h + "Save x\r\n" + h + "[mpeg @ 0x1] warning\nOut Save = S_OK\r\n");
}

TEST_F(DiagnosticLogTest, AMarkThatIsNotRolledBackKeepsTheText) {
    DiagnosticLog log("Vobrix");
    log.MarkPosition();
    // The file is read while the log is still open, so each Echo and Write has already reached the
    // file, and a mark alone removes nothing.
    log.Echo("ERR:  broken\n", 13);
    log.Write("Create DVD Structure Error\r\n");
    EXPECT_EQ(ReadFile(LogFile()),
              ExpectedHeader() + "ERR:  broken\nCreate DVD Structure Error\r\n");
}

TEST_F(DiagnosticLogTest, LongMessagesAreCutTo4096Characters) {
    DiagnosticLog log("Vobrix");
    std::string longText(5000, 'a');
    EXPECT_EQ(log.Write("%s", longText.c_str()), 0);
    // A 5000-character message comes out as exactly 4096 characters, and Write still reports 0.
    EXPECT_EQ(ReadFile(LogFile()), ExpectedHeader() + std::string(4096, 'a'));
}

TEST_F(DiagnosticLogTest, ExistingContentIsKept) {
    {
        // Written in binary so the \r\n stays as is; opening a log appends its header after the
        // old text and does not truncate the file.
        std::ofstream old(LogFile(), std::ios::binary);
        old << "old line\r\n";
    }
    { DiagnosticLog log("Vobrix"); }
    EXPECT_EQ(ReadFile(LogFile()), "old line\r\n" + ExpectedHeader());
}

} // namespace
} // namespace morvane::authoring
