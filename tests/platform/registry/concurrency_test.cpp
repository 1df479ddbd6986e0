/*
 * Stress-tests the registry's on-disk hives under concurrent use. The cases are two and then six
 * separate writer processes, a writer killed with SIGKILL in the middle of writing, and several
 * threads of this process. Writer processes run REGISTRY_TEST_WRITER with a key path, a value-name
 * prefix, a count and, in one case, a value size. The tests rely only on its exit code, the index
 * it prints on each line, and the values it leaves behind. After each run, the hive is read back
 * through Key to check that nothing was lost or corrupted.
 */
#include <atomic>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/platform/registry/test_support.h"

namespace reg = morvane::registry;
using reg::Key;
using reg::Root;

namespace {

// Each writer stores values named prefix plus index, with the index as DWORD data, as the check
// loop below expects.
constexpr int kWritesPerProcess = 3000;

class RegistryConcurrency : public ::testing::Test {
protected:
    reg::test::TempRegistry registry;
};

TEST_F(RegistryConcurrency, TwoWriterProcessesLoseNothing) {
    // Both start on a hive that does not exist yet, so they also race to make it.
    reg::test::ChildProgram a(
        {REGISTRY_TEST_WRITER, "Software\\Shared", "a", std::to_string(kWritesPerProcess)});
    // The two paths differ only in case, so both writers must land in the same key.
    reg::test::ChildProgram b(
        {REGISTRY_TEST_WRITER, "SOFTWARE\\shared", "b", std::to_string(kWritesPerProcess)});
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    (void)a.ReadAll();
    (void)b.ReadAll();
    ASSERT_EQ(a.ExitCode(), 0);
    ASSERT_EQ(b.ExitCode(), 0);

    auto key = Key::Open(Root::CurrentUser, "Software\\Shared");
    ASSERT_TRUE(key);
    // 2 × 3000 = 6000 names shows every value from both writers survived, none overwritten by the
    // other.
    EXPECT_EQ(key->ValueNames().size(), 2u * kWritesPerProcess);
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            auto v = key->GetValue(prefix + std::to_string(i));
            ASSERT_TRUE(v) << prefix << i;
            ASSERT_EQ(v->dword, static_cast<uint32_t>(i)) << prefix << i;
        }
    }
}

TEST_F(RegistryConcurrency, ProcessesRacingToMakeAHiveAllSucceed) {
    // Several programs starting at once on a hive that does not exist yet all
    // make or open it and write; none fails because another is setting the
    // file up at that moment.
    constexpr int kRounds = 60;
    constexpr int kWriters = 6;
    constexpr int kWrites = 20;
    // Each of the 60 rounds uses a fresh empty folder, so the race to create the hive is run 60
    // times.
    for (int round = 0; round < kRounds; ++round) {
        // The writers inherit MORVANE_REGISTRY_DIR from this process, so setting it before they
        // start points them all at the new folder.
        const std::string dir = registry.Dir() + "/round" + std::to_string(round);
        ::setenv("MORVANE_REGISTRY_DIR", dir.c_str(), 1);
        std::vector<std::unique_ptr<reg::test::ChildProgram>> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(std::make_unique<reg::test::ChildProgram>(
                std::vector<std::string>{REGISTRY_TEST_WRITER, "Software\\Race",
                                         "w" + std::to_string(w) + "_", std::to_string(kWrites)}));
        // All six writers are started before any is read from, so their start-ups overlap.
        for (auto& writer : writers) {
            ASSERT_TRUE(writer->Started());
            (void)writer->ReadAll();
        }
        for (int w = 0; w < kWriters; ++w)
            ASSERT_EQ(writers[w]->ExitCode(), 0) << "writer " << w << " in round " << round;
        auto key = Key::Open(Root::CurrentUser, "Software\\Race");
        ASSERT_TRUE(key) << "round " << round;
        // 6 × 20 = 120 values are expected in every round.
        ASSERT_EQ(key->ValueNames().size(), static_cast<size_t>(kWriters * kWrites))
            << "round " << round;
    }
    ::setenv("MORVANE_REGISTRY_DIR", registry.Dir().c_str(), 1);
}

TEST_F(RegistryConcurrency, AWriterKilledMidwayLeavesEveryCompletedWrite) {
    constexpr int kReported = 400;
    constexpr long kBytes = 48 * 1024; // large values, so the kill likely lands inside a write
    reg::test::ChildProgram writer(
        {REGISTRY_TEST_WRITER, "Software\\Killed", "v", "1000000", std::to_string(kBytes)});
    ASSERT_TRUE(writer.Started());
    int lastReported = -1;
    // Each line is parsed as the index of the last finished write; the loop stops once index 399
    // is reported, meaning 400 writes are done.
    while (lastReported + 1 < kReported) {
        auto line = writer.ReadLine();
        ASSERT_TRUE(line) << "the writer stopped early";
        lastReported = std::stoi(*line);
    }
    // SIGKILL cannot be caught, so the writer gets no chance to finish or undo the write in
    // progress.
    writer.Kill(SIGKILL);
    (void)writer.Wait();

    // The file is sound...
    sqlite3* db = nullptr;
    // The user hive file is opened directly and read-only with SQLite, without going through the
    // registry layer.
    ASSERT_EQ(sqlite3_open_v2(registry.UserHive().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // integrity_check returns the single row "ok" when it finds no problem.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    // ...and holds every write the writer finished: a gap-free run of
    // values at least as long as what it reported.
    auto key = Key::Open(Root::CurrentUser, "Software\\Killed", Key::Access::ReadWrite);
    ASSERT_TRUE(key);
    const size_t count = key->ValueNames().size();
    // There may be more values than reported, since writes can finish between the last line read
    // and the kill.
    EXPECT_GE(count, static_cast<size_t>(lastReported + 1));
    // Values v0 to v(count-1) must all be present and full length, so a gap or a short value would
    // show a partial write. The first and last byte of each value equal the low byte of its index;
    // for example, v300 holds 44 (300 & 0xFF) at both ends.
    for (size_t i = 0; i < count; ++i) {
        auto data = key->ReadBinary("v" + std::to_string(i));
        ASSERT_EQ(data.size(), static_cast<size_t>(kBytes)) << i;
        ASSERT_EQ(data.front(), static_cast<uint8_t>(i & 0xFF)) << i;
        ASSERT_EQ(data.back(), static_cast<uint8_t>(i & 0xFF)) << i;
    }
    // And it can be written again.
    key->SetDWord("after", 1);
    // A write still succeeds on the hive the killed writer left behind.
    EXPECT_EQ(key->ReadDWord("after"), 1u);
}

TEST_F(RegistryConcurrency, ThreadsOfOneProcessShareTheHive) {
    constexpr int kThreads = 4;
    constexpr int kWrites = 400;
    // The threads count problems here instead of asserting; the main thread checks the total after
    // joining them all.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            try {
                for (int i = 0; i < kWrites; ++i) {
                    // The key is reopened, with creation, on every iteration, so opens and creates
                    // race across the four threads.
                    auto key =
                        Key::Open(Root::CurrentUser, "Software\\Threads\\T" + std::to_string(t),
                                  Key::Access::ReadWrite, true);
                    key->SetDWord("v" + std::to_string(i), static_cast<uint32_t>(i));
                    if (key->ReadDWord("v" + std::to_string(i)) != static_cast<uint32_t>(i))
                        ++failures;
                    auto parent = Key::Open(Root::CurrentUser, "Software\\Threads");
                    // The parent must always list at least one subkey, since this thread's own key
                    // already exists.
                    if (!parent || parent->SubkeyNames().empty())
                        ++failures;
                }
            } catch (const std::exception&) {
                // An exception counts as a failure instead of escaping the thread.
                ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    auto parent = Key::Open(Root::CurrentUser, "Software\\Threads");
    ASSERT_TRUE(parent);
    // Expects one subkey per thread, each holding 400 values.
    ASSERT_EQ(parent->SubkeyNames().size(), static_cast<size_t>(kThreads));
    for (const auto& name : parent->SubkeyNames())
        EXPECT_EQ(Key::Open(Root::CurrentUser, "Software\\Threads\\" + name)->ValueNames().size(),
                  static_cast<size_t>(kWrites));
}

} // namespace
