// What a run may delete, and what it must leave alone: the output folder's
// lock (also against runs into nested folders), the run's working folder and
// the run folders of intermediate files, inputs inside the output folder,
// the partial disc structure, a damaged settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "converter/disc_structure.h"
#include "converter/inputs_in_output.h"
#include "converter/output_lock.h"
#include "converter/run_folder.h"
#include "converter/settings.h"
#include "converter/texts.h"
#include "platform/registry/registry.h"
#include "tests/support/path_state.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// symlink_status does not follow links, so a link counts as present even when it dangles; the
// error_code overload keeps a missing path from throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// The lock refuses a second holder in the same process and in a forked one, frees the folder when
// it goes out of scope, leaves no file behind, and reports Unavailable for a folder that does not
// exist.
TEST(OutputFolderLockTest, OneRunAtATime) {
    TempFolder folder;
    {
        OutputFolderLock first(folder.Path());
        EXPECT_EQ(first.GetState(), OutputFolderLock::State::Held);
        // Taken while first is still held, so this one must report Busy instead of waiting.
        OutputFolderLock second(folder.Path()); // same process, another run
        EXPECT_TRUE(second.Busy());

        // Another process is refused too, at once.
        const pid_t child = ::fork();
        // The child takes its own lock and reports through its exit code (0 means refused). _exit
        // skips the child's copy of the test framework's exit handling.
        if (child == 0) {
            OutputFolderLock other(folder.Path());
            ::_exit(other.Busy() ? 0 : 1);
        }
        int status = 0;
        // Waiting for this exact child makes sure its verdict is read before the locks in this
        // block are released.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both locks above were destroyed at the closing brace, so the folder must be free again.
    OutputFolderLock after(folder.Path());
    EXPECT_EQ(after.GetState(), OutputFolderLock::State::Held);
    // Entries() being empty shows the lock is held without any lock file in the folder.
    EXPECT_TRUE(folder.Entries().empty()); // nothing written for the lock
    OutputFolderLock missing(folder / "none");
    EXPECT_EQ(missing.GetState(), OutputFolderLock::State::Unavailable);
}

// Runs whose folders nest are refused in both directions, through links
// and "..", in this process and in another; folders side by side are not.
struct NestCase {
    // Shown as the test's parameter name through PrintTo below.
    const char* name;
    const char* held;     // the running run's output folder
    // Resolved against the test folder only when non-empty. The WhereItsVideoTsLeads case uses it
    // to hold X/V2, a link that leads to E.
    const char* alsoHeld; // a further folder it writes ("" for none)
    const char* wanted;   // the new run's output folder
    // Whether the new run must be refused.
    bool busy;
    // Expected value of HeldAbove() and of WouldBeBusy's out-parameter. Its canonical form is set
    // only when wanted lies strictly inside a held folder. Equal and enclosing folders expect "".
    const char* heldAbove; // the folder named as holding the wanted one
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const NestCase& c, std::ostream* os) {
    *os << c.name;
}

class NestedLockTest : public ::testing::TestWithParam<NestCase> {};

TEST_P(NestedLockTest, NestedFoldersAreRefused) {
    const NestCase& c = GetParam();
    TempFolder folder;
    // Layout shared by every case. The three links below make "L/VIDEO_TS" reach X/VIDEO_TS, make
    // "P/D/.." resolve to Y rather than P, and make X/V2 lead to E.
    for (const char* made : {"X/VIDEO_TS", "X/a", "X/b", "P", "Y/deep", "E"})
        fs::create_directories(folder / made);
    fs::create_directory_symlink(folder / "X", folder / "L");
    fs::create_directory_symlink(folder / "Y/deep", folder / "P/D");
    fs::create_directory_symlink(folder / "E", folder / "X/V2");

    std::vector<std::string> also;
    // An empty alsoHeld means the running run holds only its output folder.
    if (*c.alsoHeld)
        also.push_back(folder / c.alsoHeld);
    OutputFolderLock running(folder / c.held, also);
    ASSERT_EQ(running.GetState(), OutputFolderLock::State::Held);

    const std::string wanted = folder / c.wanted;
    // Canonicalised so the expectation matches the resolved path the lock reports, not the
    // spelling through links or "..".
    const std::string heldAbove = *c.heldAbove ? fs::canonical(folder / c.heldAbove).string() : "";
    // Cases such as X/new/deeper name folders that do not exist. A lock on them would only be
    // Unavailable (see OneRunAtATime), so for them only the WouldBeBusy question is checked.
    const bool exists = fs::exists(wanted);
    if (exists) {
        OutputFolderLock second(wanted);
        EXPECT_EQ(second.Busy(), c.busy);
        EXPECT_EQ(second.HeldAbove(), heldAbove);
        // A folder that is not busy must actually be taken, not merely reported free.
        if (!c.busy) {
            EXPECT_EQ(second.GetState(), OutputFolderLock::State::Held);
        }
    }
    std::string above;
    // Asks without locking. It must agree with what a real lock reported and fill in the same
    // holding folder.
    EXPECT_EQ(OutputFolderLock::WouldBeBusy(wanted, &above), c.busy);
    EXPECT_EQ(above, heldAbove);
    // Asking must not create the wanted folder or its missing parents.
    EXPECT_EQ(fs::exists(wanted), exists); // nothing made for the question

    // Another process is told the same, at once.
    const pid_t child = ::fork();
    // nullptr for the out-parameter must be accepted; only the busy answer is compared.
    if (child == 0)
        ::_exit(OutputFolderLock::WouldBeBusy(wanted, nullptr) == c.busy ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Example: IntoAFolderFarAboveIt holds X/VIDEO_TS and wants ".", the test folder itself, two
// levels above. It is busy, and heldAbove is "" because the wanted folder encloses the held one
// rather than lying inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NestedLockTest,
    ::testing::Values(NestCase{"IntoTheRunningRunsFolder", "X", "", "X", true, ""},
                      NestCase{"IntoAFolderInsideIt", "X", "", "X/VIDEO_TS", true, "X"},
                      NestCase{"IntoAFolderAroundIt", "X/VIDEO_TS", "", "X", true, ""},
                      NestCase{"IntoAFolderFarAboveIt", "X/VIDEO_TS", "", ".", true, ""},
                      NestCase{"InsideThroughALink", "X", "", "L/VIDEO_TS", true, "X"},
                      NestCase{"AroundThroughLinkAndDots", "Y/deep", "", "P/D/..", true, ""},
                      NestCase{"NotMadeYetInsideIt", "X", "", "X/new/deeper", true, "X"},
                      NestCase{"WhereItsVideoTsLeads", "X", "X/V2", "E", true, ""},
                      NestCase{"SideBySide", "X/a", "", "X/b", false, ""},
                      NestCase{"NotMadeYetBesideIt", "X/a", "", "X/c/d", false, ""}));

// The working folder is one the run makes: an existing Temp_DoNotDelete
// is used only when it is a writable folder; anything else is left exactly
// as it was, nothing is made, and the error names the path and the reason.
struct TempRootCase {
    const char* name;
    // Builds whatever the case puts at Temp_DoNotDelete. It gets the test folder and the full root
    // path.
    std::function<void(const TempFolder&, const std::string&)> make;
    // A fragment the error text must contain.
    const char* reason;
};

void PrintTo(const TempRootCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableTempRootTest : public ::testing::TestWithParam<TempRootCase> {};

// Every path that could be touched is recorded before MakeWorkFolder and RemoveEmptyTempRoot run
// and compared afterwards. "elsewhere" is included because the LinkToAFolder case points the root
// at it.
TEST_P(UnusableTempRootTest, NothingIsMadeOrChanged) {
    TempFolder folder;
    const std::string out = folder / "out";
    folder.Write("out/movie_0.mpg", "user's movie");
    folder.Write("elsewhere/notes.txt", "user's notes");
    // The root always sits inside "out", beside a movie_0.mpg of the user's that carries an
    // intermediate-looking name.
    const std::string root = out + "/" + "Temp_DoNotDelete";
    GetParam().make(folder, root);
    const std::vector<std::string> paths = {out,
                                            out + "/movie_0.mpg",
                                            root,
                                            root + "/kept.txt",
                                            folder / "elsewhere",
                                            folder / "elsewhere/notes.txt"};
    std::vector<morvane::test::PathState> before;
    for (const std::string& path : paths)
        before.push_back(morvane::test::PathState::Of(path));

    const WorkFolder work = MakeWorkFolder(root);
    EXPECT_EQ(work.path, "");
    EXPECT_FALSE(work.madeRoot);
    // rfind(..., 0) == 0 is a prefix test: the error must start with the root path and ": ".
    EXPECT_EQ(work.error.rfind(root + ": ", 0), 0u) << work.error;
    EXPECT_NE(work.error.find(GetParam().reason), std::string::npos) << work.error;
    // Cleanup of the root must also leave an unusable root exactly as it was.
    RemoveEmptyTempRoot(root);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(morvane::test::PathState::Of(paths[i]) == before[i]) << paths[i];
    ::chmod(root.c_str(), 0755); // so the test folder can go
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableTempRootTest,
    ::testing::Values(TempRootCase{"File",
                                   [](const TempFolder& f, const std::string&) {
                                       // A regular file where the folder should be.
                                       f.Write("out/Temp_DoNotDelete", "user's file");
                                   },
                                   "is a file"},
                      TempRootCase{"DanglingLink",
                                   [](const TempFolder& f, const std::string& root) {
                                       // The link target is never created, so the link dangles.
                                       fs::create_symlink(f / "nowhere", root);
                                   },
                                   "is a link"},
                      TempRootCase{"LinkToAFolder",
                                   [](const TempFolder& f, const std::string& root) {
                                       fs::create_directory_symlink(f / "elsewhere", root);
                                   },
                                   "is a link"},
                      TempRootCase{"Fifo",
                                   [](const TempFolder&, const std::string& root) {
                                       // ASSERT inside the lambda only returns from the lambda; a
                                       // failure is still recorded for the test.
                                       ASSERT_EQ(::mkfifo(root.c_str(), 0644), 0);
                                   },
                                   "is a FIFO"},
                      TempRootCase{"ReadOnlyFolder",
                                   [](const TempFolder& f, const std::string& root) {
                                       // kept.txt is made before the folder turns read-only, so
                                       // the snapshot checks that the user's file survives.
                                       f.Write("out/Temp_DoNotDelete/kept.txt", "user's");
                                       ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
                                   },
                                   "read-only"}));

// Covers both origins of the root. One the run made is removed once empty. One holding the user's
// file stays until that file is gone.
TEST(WorkFolderTest, MadeByTheRunAndGoneAfterIt) {
    TempFolder out;
    const std::string root = out / "Temp_DoNotDelete";
    const WorkFolder made = MakeWorkFolder(root);
    ASSERT_NE(made.path, "") << made.error;
    EXPECT_TRUE(made.madeRoot);
    // The run folder is made directly inside the root and starts empty.
    EXPECT_EQ(fs::path(made.path).parent_path(), fs::path(root));
    EXPECT_TRUE(fs::is_empty(made.path));
    // A folder of the user's own that is usable stays after the run.
    const std::string kept = out.Write("Temp_DoNotDelete/kept.txt", "user's");
    // Called again with the root now present, so madeRoot must be false this time.
    const WorkFolder used = MakeWorkFolder(root);
    ASSERT_NE(used.path, "") << used.error;
    EXPECT_FALSE(used.madeRoot);
    RemoveRunFolder(made.path);
    RemoveRunFolder(used.path);
    // The root still holds kept.txt here, so this call must leave it and its content alone even
    // though the run made the root.
    RemoveEmptyTempRoot(root);
    EXPECT_EQ(test::ReadFile(kept), "user's");
    fs::remove(kept);
    // With kept.txt removed the root is empty, so the same call now deletes it.
    RemoveEmptyTempRoot(root);
    EXPECT_FALSE(Exists(root));
}

struct NameCase {
    const char* name;
    // Whether IsIntermediateFileName should claim the name.
    bool ours;
};

class IntermediateNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IntermediateNameTest, OurNamesOnly) {
    EXPECT_EQ(IsIntermediateFileName(GetParam().name), GetParam().ours) << GetParam().name;
}

// A leading dot is accepted only in the ".name.…part" form. A bare ".movie_0.mpg", a
// space-prefixed "my movie_0.mpg" and ordinary user names are not claimed.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntermediateNameTest,
    ::testing::Values(NameCase{"movie_0.mpg", true}, NameCase{"menu_12.mpg", true},
                      NameCase{"zem_dvd_creater.xml", true},
                      NameCase{"zem_dvd_menu_page_highlight_0.png", true},
                      NameCase{".movie_0.mpg.4242.0badf00d.part", true},
                      NameCase{".movie_0.mpg", false}, NameCase{"holiday.mp4", false},
                      NameCase{"my movie_0.mpg", false}, NameCase{"notes.txt", false}));

// Run folders a killed run left behind go; what is not ours stays, and so
// does the folder that holds it; links are removed, never followed.
TEST(RunFolderTest, StaleRunFoldersGoAndNothingElse) {
    // Four run folders. aaaaaa holds only intermediate files, bbbbbb mixes one with a user file,
    // cccccc holds only a link named like one, and dddddd is itself a link to a folder.
    // Intermediate names outside any run folder are also present.
    TempFolder out;
    const std::string temp = out / "Temp_DoNotDelete";
    out.Write("Temp_DoNotDelete/ambrel-run-aaaaaa/movie_0.mpg", "stale");
    out.Write("Temp_DoNotDelete/ambrel-run-aaaaaa/.movie_1.mpg.77.1.part", "stale");
    out.Write("Temp_DoNotDelete/ambrel-run-aaaaaa/zem_dvd_creater.xml", "stale");
    out.Write("Temp_DoNotDelete/ambrel-run-bbbbbb/menu_0.mpg", "stale");
    const std::string mine = out.Write("Temp_DoNotDelete/ambrel-run-bbbbbb/mine.txt", "user's");
    const std::string other = out.Write("Temp_DoNotDelete/other/movie_0.mpg", "not in a run");
    const std::string loose = out.Write("Temp_DoNotDelete/movie_3.mpg", "not in a run");
    const std::string target = out.Write("elsewhere/movie_9.mpg", "precious");
    fs::create_directories(temp + "/ambrel-run-cccccc");
    fs::create_symlink(target, temp + "/ambrel-run-cccccc/movie_9.mpg");
    fs::create_symlink(out / "elsewhere", temp + "/ambrel-run-dddddd");

    // The count is 2: aaaaaa and cccccc go entirely. bbbbbb stays because mine.txt keeps it, and
    // dddddd is not counted.
    EXPECT_EQ(RemoveStaleRunFolders(temp), 2);
    EXPECT_FALSE(Exists(temp + "/ambrel-run-aaaaaa"));
    // cccccc went with its link, while the linked file in "elsewhere" stays unread and unchanged
    // (checked at the end).
    EXPECT_FALSE(Exists(temp + "/ambrel-run-cccccc"));
    // Within bbbbbb, the intermediate file still goes even though the folder must stay.
    EXPECT_FALSE(Exists(temp + "/ambrel-run-bbbbbb/menu_0.mpg"));
    EXPECT_TRUE(Exists(mine));
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(Exists(loose));
    EXPECT_TRUE(Exists(temp + "/ambrel-run-dddddd")); // a link is not a run folder
    EXPECT_EQ(test::ReadFile(target), "precious");
}

TEST(RunFolderTest, EachRunHasItsOwnFolder) {
    TempFolder out;
    // Two calls into the same folder must give distinct folders.
    const std::string first = MakeRunFolder(out.Path());
    const std::string second = MakeRunFolder(out.Path());
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // The folder name starts with kRunFolderPrefix, the prefix RemoveStaleRunFolders looks for.
    EXPECT_EQ(fs::path(first).filename().string().rfind(kRunFolderPrefix, 0), 0u);
    RemoveRunFolder(first);
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(second));
    // Missing parents are not made; the failure is reported as "".
    EXPECT_EQ(MakeRunFolder(out / "missing/deeper"), "");
}

struct InputCase {
    const char* name;
    // Joined to the test folder so links and ".." can be part of the input.
    std::string input; // relative to the test folder
    // Whether the input is expected back from InputsInsideOutput.
    bool harmed;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputsInOutputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputsInOutputTest, WhatTheRunWouldDestroy) {
    TempFolder folder;
    folder.Write("out/VIDEO_TS/clip.mp4", "v");
    folder.Write("out/AUDIO_TS/clip.mp4", "v");
    folder.Write("out/Temp_DoNotDelete/movie_0.mpg", "v");
    folder.Write("out/Temp_DoNotDelete/mine/clip.mp4", "v");
    folder.Write("out/clip.mp4", "v");
    folder.Write("out/movie_1.mpg", "v");
    folder.Write("out/VIDEO_TS_old/clip.mp4", "v");
    folder.Write("videos/clip.mp4", "v");
    // One link to a file inside out/VIDEO_TS and one to the folder itself, so inputs can reach the
    // output folder from outside it.
    fs::create_symlink(folder / "out/VIDEO_TS/clip.mp4", folder / "videos/link.mp4");
    fs::create_symlink(folder / "out/VIDEO_TS", folder / "videos/disc");
    const std::string input = folder / GetParam().input;
    // Returns the inputs, as given, that the run could overwrite or delete inside "out".
    const std::vector<std::string> harmed = InputsInsideOutput({input}, folder / "out");
    EXPECT_EQ(harmed,
              GetParam().harmed ? std::vector<std::string>{input} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputsInOutputTest,
    ::testing::Values(
        InputCase{"in VIDEO_TS", "out/VIDEO_TS/clip.mp4", true},
        InputCase{"in AUDIO_TS", "out/AUDIO_TS/clip.mp4", true},
        InputCase{"named like an intermediate file", "out/Temp_DoNotDelete/movie_0.mpg", true},
        InputCase{"deeper in the temporary folder", "out/Temp_DoNotDelete/mine/clip.mp4", true},
        InputCase{"intermediate name in the output folder", "out/movie_1.mpg", true},
        InputCase{"link into VIDEO_TS", "videos/link.mp4", true},
        InputCase{"through a linked folder", "videos/disc/clip.mp4", true},
        InputCase{"dotted path", "out/VIDEO_TS/../VIDEO_TS/clip.mp4", true},
        InputCase{"beside the disc folders", "out/clip.mp4", false},
        InputCase{"a folder that only starts alike", "out/VIDEO_TS_old/clip.mp4", false},
        InputCase{"elsewhere", "videos/clip.mp4", false}));

// A cut-short build takes back what it wrote into VIDEO_TS and nothing
// else: files there before stay, and a VIDEO_TS that is a link is never
// entered.
TEST(DiscStructureTest, RemovesOnlyWhatAppeared) {
    TempFolder out;
    const std::string old = out.Write("VIDEO_TS/README.txt", "user's");
    // Built before the partial writes, so README.txt already exists at that point and only files
    // added later count as new.
    const DiscStructureWrites writes(out.Path());
    out.Write("VIDEO_TS/VIDEO_TS.IFO", "partial");
    out.Write("VIDEO_TS/VTS_01_1.VOB", "partial");
    fs::create_directories(out / "VIDEO_TS/sub");
    // Only the two files added later go. The new "sub" folder stays and is not counted.
    EXPECT_EQ(writes.RemoveNewFiles(), 2);
    EXPECT_TRUE(Exists(old));
    EXPECT_TRUE(Exists(out / "VIDEO_TS/sub"));
    EXPECT_FALSE(Exists(out / "VIDEO_TS/VIDEO_TS.IFO"));
}

TEST(DiscStructureTest, NeverFollowsALinkedVideoTs) {
    TempFolder folder;
    const std::string precious = folder.Write("elsewhere/VIDEO_TS.IFO", "precious");
    fs::create_directories(folder / "out");
    fs::create_symlink(folder / "elsewhere", folder / "out/VIDEO_TS");
    // VIDEO_TS is a link here. The file added through its target later must not be counted or
    // removed.
    const DiscStructureWrites writes(folder / "out");
    const std::string later = folder.Write("elsewhere/VTS_01_1.VOB", "not through the link");
    EXPECT_EQ(writes.RemoveNewFiles(), 0);
    EXPECT_TRUE(Exists(precious));
    EXPECT_TRUE(Exists(later));
}

// A user settings file that is no database is kept aside (never deleted)
// with a notice naming both places; the settings then start afresh.
TEST(DamagedSettingsTest, KeptAsideWithANotice) {
    TempFolder folder;
    ::setenv("MORVANE_REGISTRY_DIR", folder.Path().c_str(), 1);
    // 4096 repeated 'x' bytes, which no database reader would accept.
    const std::string hive = folder.Write("user.db", std::string(4096, 'x'));
    std::vector<shell::Message> notices = KeepDamagedSettingsAside();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].Is(texts::kSettingsDamaged));
    EXPECT_EQ(notices[0].kind, shell::MessageKind::Warning);
    EXPECT_NE(notices[0].text.find(hive), std::string::npos) << notices[0].text;
    std::vector<std::string> entries = folder.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // Exactly one entry remains, so the file was renamed aside rather than copied, and no fresh
    // user.db exists yet.
    EXPECT_EQ(entries[0].rfind("user.db.damaged-", 0), 0u);
    EXPECT_NE(notices[0].text.find(entries[0]), std::string::npos) << notices[0].text;
    // The content is kept byte for byte.
    EXPECT_EQ(test::ReadFile(folder / entries[0]), std::string(4096, 'x'));

    ConverterSettings settings;
    // Fresh settings start at preset 1.
    EXPECT_EQ(settings.PresetIndex(), 1);
    ConverterSettings::Snapshot snapshot;
    snapshot.preset = 2;
    // Save reports failure through a non-empty text; "" means the snapshot was stored.
    EXPECT_EQ(settings.Save(snapshot), "");
    EXPECT_EQ(settings.PresetIndex(), 2);
    // The file Save wrote is recognised as a database, so nothing is moved or reported.
    EXPECT_TRUE(KeepDamagedSettingsAside().empty()); // the new file is sound
    // Closes the hives the settings opened before TempFolder deletes the folder they live in.
    registry::CloseHives();
}

} // namespace
} // namespace morvane::converter
