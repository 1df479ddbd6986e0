/*
 * Tests how the registry handles a hive file that is not a sound SQLite database. Each test builds
 * a sound hive of 300 values in its own folder with MakeSoundHive, closes it, and then cuts or
 * replaces the file. A read then behaves as if the key were missing: the damaged file is moved
 * aside under a name matched by KeptCopies, one notice is queued for TakeHiveNotices, and the next
 * write starts a fresh hive. When the user may not change the file or its folder, the file stays
 * untouched and no copy is made. Several processes meeting the same damage at once keep one copy
 * and lose no write.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/platform/registry/test_support.h"
#include "tests/support/temp_folder.h" // ReadFile

namespace reg = morvane::registry;
namespace fs = std::filesystem;
using morvane::test::ReadFile;
using reg::Key;
using reg::Root;

namespace {

// The key every test writes and reads.
const char* const kAmbrel = "SOFTWARE\\Morvane\\Ambrel";

// Pairs a label for traces with the root the hive backs and its file name in the registry folder.
struct Hive {
    const char* name;
    Root root;
    const char* file;
};
const Hive kHives[] = {
    {"user", Root::CurrentUser, "user.db"},
    {"machine", Root::LocalMachine, "machine.db"},
};

// Ways a hive file gets damaged, made from the bytes of a sound one.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& sound)> make;
};
// The damaged files range from plain text, through cuts at half the size, inside the first 50
// bytes, and after the first 4096 bytes, to the first 4096 bytes followed by 20000 filler bytes.
const Damage kDamages[] = {
    {"text", [](const std::string&) { return std::string("my settings, I think\n"); }},
    {"truncated-to-half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
    {"truncated-in-header", [](const std::string& s) { return s.substr(0, 50); }},
    {"first-page-only", [](const std::string& s) { return s.substr(0, 4096); }},
    {"garbage-after-first-page",
     [](const std::string& s) {
         std::string bytes = s.substr(0, 4096);
         // The filler comes from a fixed formula on the index, so the damaged file is the same on
         // every run.
         for (int i = 0; i < 20000; ++i)
             bytes += static_cast<char>((i * 7919) & 0xFF);
         return bytes;
     }},
};

// Truncating first lets the new bytes replace the whole old file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        // Finalizing a null statement does nothing, and sqlite3_open_v2 can return a handle even
        // when the open fails, so both cleanups run on every path.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// Files in FOLDER whose names say they are kept copies of FILE.
std::vector<std::string> KeptCopies(const std::string& folder, const std::string& file) {
    // Dots in the file name are escaped to match only themselves. For "user.db", the pattern
    // matches "user.db.damaged-" followed by 8 digits, a dash, 6 digits, and an optional "-" with
    // a number.
    const std::regex pattern(std::regex_replace(file, std::regex("\\."), "\\.") +
                             "\\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?");
    std::vector<std::string> names;
    // regex_match must fit the whole file name, not just a part of it.
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), pattern))
            names.push_back(entry.path().string());
    return names;
}

// Lists the bare names of a folder's entries, without going into subfolders.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DamagedHive : public ::testing::Test {
protected:
    reg::test::TempRegistry registry;

    // A hive of KIND with some hundred values over many pages, in a folder
    // of its own; returns the folder.
    std::string MakeSoundHive(const Hive& hive, const std::string& folderName) {
        const std::string folder = registry.Dir() + "/" + folderName;
        fs::create_directories(folder);
        ::setenv("MORVANE_REGISTRY_DIR", folder.c_str(), 1);
        // Opening with create makes the key in the new folder's hive.
        auto key = Key::Open(hive.root, kAmbrel, Key::Access::ReadWrite, true);
        EXPECT_TRUE(key);
        // Each value repeats one letter picked by its index; for example, Value27 is 200 × 'b'.
        for (int i = 0; i < 300; ++i)
            key->SetString("Value" + std::to_string(i),
                           std::string(200, static_cast<char>('a' + i % 26)));
        // The key and the hives are closed before the caller touches the file, so the damage lands
        // on a file the registry no longer holds open.
        key.reset();
        reg::CloseHives();
        return folder;
    }

    // Points the registry back at the fixture's folder and drops any leftover notices, so each
    // test starts clean.
    void TearDown() override {
        ::setenv("MORVANE_REGISTRY_DIR", registry.Dir().c_str(), 1);
        (void)reg::TakeHiveNotices();
    }
};

TEST_F(DamagedHive, IsKeptAsideAndAFreshHiveStarts) {
    (void)reg::TakeHiveNotices();
    for (const auto& hive : kHives) {
        for (const auto& damage : kDamages) {
            SCOPED_TRACE(std::string(hive.name) + " hive, " + damage.name);
            const std::string folder =
                MakeSoundHive(hive, std::string(hive.name) + "-" + damage.name);
            const std::string file = folder + "/" + hive.file;
            // The damage is made from the bytes of the sound file just written.
            const std::string damaged = damage.make(ReadFile(file));
            WriteBytes(file, damaged);

            // Reading goes on as with a missing key: the callers' defaults.
            std::optional<Key> key;
            // The open must neither throw nor return a key.
            ASSERT_NO_THROW(key = Key::Open(hive.root, kAmbrel));
            EXPECT_FALSE(key);

            // The damaged file is kept, byte for byte, under a name that says so.
            const auto copies = KeptCopies(folder, hive.file);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(ReadFile(copies[0]), damaged);
            // The damaged file has been moved away, and a read alone does not make a new one.
            EXPECT_FALSE(fs::exists(file)) << "reading made a hive file";

            // The program can tell the user what happened, once.
            const auto notices = reg::TakeHiveNotices();
            ASSERT_EQ(notices.size(), 1u);
            // The notice names the original path followed by a space, and also the kept copy's
            // path.
            EXPECT_NE(notices[0].find(file + " "), std::string::npos) << notices[0];
            EXPECT_NE(notices[0].find(copies[0]), std::string::npos) << notices[0];

            // The next write starts a sound hive.
            key = Key::Open(hive.root, kAmbrel, Key::Access::ReadWrite, true);
            ASSERT_TRUE(key);
            key->SetString("LastOutputFolder", "/home/u/DVD");
            EXPECT_EQ(key->ReadString("LastOutputFolder"), "/home/u/DVD");
            key.reset();
            // No new notice appears once the fresh hive is in use.
            EXPECT_TRUE(reg::TakeHiveNotices().empty());
            reg::CloseHives();
            // After closing, the new file passes SQLite's integrity check, and there is still only
            // one kept copy.
            EXPECT_EQ(IntegrityOf(file), "ok");
            EXPECT_EQ(KeptCopies(folder, hive.file).size(), 1u);
        }
    }
}

TEST_F(DamagedHive, AHiveReplacedWhileInUseIsFoundOnTheNextOpening) {
    const std::string folder = MakeSoundHive(kHives[0], "replaced");
    const std::string file = folder + "/user.db";
    // The hive stays open while its file is swapped out underneath it.
    auto key = Key::Open(Root::CurrentUser, kAmbrel, Key::Access::ReadWrite);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("Value0"), std::string(200, 'a'));
    // Another program puts a damaged file in its place.
    WriteBytes(folder + "/other", "not a database");
    // rename replaces the path in one step; the file the registry had open is not itself changed.
    ASSERT_EQ(::rename((folder + "/other").c_str(), file.c_str()), 0);

    // The next open looks at the path again and finds the damaged file.
    EXPECT_FALSE(Key::Open(Root::CurrentUser, kAmbrel));
    EXPECT_EQ(KeptCopies(folder, "user.db").size(), 1u);
    EXPECT_EQ(reg::TakeHiveNotices().size(), 1u);
}

TEST_F(DamagedHive, OneThisUserMayNotChangeIsLeftAsItIs) {
    struct Permissions {
        const char* name;
        mode_t file;
        mode_t folder;
    };
    // Three cases in which the current user cannot replace the file: both read-only, only the file
    // read-only, or only the folder read-only.
    const Permissions cases[] = {
        {"read-only file in a read-only folder", 0444, 0555},
        {"read-only file in a writable folder", 0444, 0777},
        {"writable file in a read-only folder", 0666, 0555},
    };
    for (const auto& hive : kHives) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(hive.name) + " hive, " + c.name);
            const std::string folder =
                MakeSoundHive(hive, std::string(hive.name) + "-" + std::to_string(c.file) + "-" +
                                        std::to_string(c.folder));
            const std::string file = folder + "/" + hive.file;
            // Keeping only the first 4096 bytes produces the damaged file.
            const std::string damaged = ReadFile(file).substr(0, 4096);
            WriteBytes(file, damaged);
            ::chmod(registry.Dir().c_str(), 0755);
            ::chmod(file.c_str(), c.file);
            ::chmod(folder.c_str(), c.folder);

            // The checks report back as a message, and an empty string means every check passed.
            const std::string problem = reg::test::AsOrdinaryUser([&]() -> std::string {
                // Three rounds of read and write opens, six attempts in all, show that repeated
                // tries neither read the damaged hive nor add more notices.
                for (int i = 0; i < 3; ++i) {
                    if (Key::Open(hive.root, kAmbrel))
                        return "a damaged hive was read";
                    if (Key::Open(hive.root, kAmbrel, Key::Access::ReadWrite, true))
                        return "a damaged hive was opened for writing";
                }
                // Exactly one notice must exist after all six attempts, naming the file and saying
                // it cannot be replaced.
                const auto notices = reg::TakeHiveNotices();
                if (notices.size() != 1)
                    return "expected one notice, got " + std::to_string(notices.size());
                if (notices[0].find(file) == std::string::npos ||
                    notices[0].find("cannot be replaced") == std::string::npos)
                    return "the notice does not say what happened: " + notices[0];
                return "";
            });
            EXPECT_EQ(problem, "");
            ::chmod(folder.c_str(), 0755);
            // The damaged file must be byte for byte what was written before the attempts.
            EXPECT_EQ(ReadFile(file), damaged) << "the damaged hive was changed";
            EXPECT_TRUE(KeptCopies(folder, hive.file).empty());
            // Nothing else is made there (SQLite may add its log and index
            // files beside a file it reads, in a folder it may write).
            for (const auto& name : EntriesOf(folder))
                EXPECT_TRUE(name == hive.file || name == std::string(hive.file) + "-wal" ||
                            name == std::string(hive.file) + "-shm")
                    << name;
        }
    }
}

TEST_F(DamagedHive, ProgramsFindingItAtOnceKeepOneCopyAndLoseNoWrite) {
    constexpr int kWriters = 4;
    constexpr int kWrites = 50;
    const std::string folder = MakeSoundHive(kHives[0], "racing");
    const std::string file = folder + "/user.db";
    // The damage is in place before any writer starts, so all four writers meet it at about the
    // same time.
    WriteBytes(file, "damaged in a crash of the disk");

    std::vector<std::unique_ptr<reg::test::ChildProgram>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(std::make_unique<reg::test::ChildProgram>(
            std::vector<std::string>{REGISTRY_TEST_WRITER, kAmbrel, "w" + std::to_string(w) + "_",
                                     std::to_string(kWrites)}));
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->Started());
        (void)writer->ReadAll();
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(writers[w]->ExitCode(), 0) << "writer " << w;

    const auto copies = KeptCopies(folder, "user.db");
    // Only one copy exists, holding the damaged bytes, even though all four writers met the
    // damage.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies[0]), "damaged in a crash of the disk");
    auto key = Key::Open(Root::CurrentUser, kAmbrel);
    ASSERT_TRUE(key);
    // 4 × 50 = 200 values shows that no write was lost while the hive was replaced.
    EXPECT_EQ(key->ValueNames().size(), static_cast<size_t>(kWriters * kWrites));
}

} // namespace
