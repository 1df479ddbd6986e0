// Titles converted two at once: the disc they give, the progress the receiver
// hears, and a stop while both run.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "components/authoring/interfaces.h"
#include "tests/components/authoring/save_fixture.h"

// Two conversions at once load FFmpeg's libraries with thread-local storage
// from two threads, and glibc then moves its table of those blocks
// (_dl_resize_dtv). The leak checker of this toolchain keeps a stale pointer
// into the old table and at exit crashes reading it ("Tracer caught signal
// 11") now and then. It reads no thread-local storage in this program;
// what that leaves unreferenced is suppressed by name in tests/support.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}

namespace morvane::authoring {
namespace {

using morvane::com::ComPtr;
using test::HasIntermediateFiles;
using test::ListTitles;
using test::VobrixSaveTest;

namespace fs = std::filesystem;

// Conversions that are writing right now: the converter writes each movie
// under a hidden name ending in ".part" until it is complete.
int ConversionsWriting(const std::string& folder) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".movie_", 0) == 0 && name.size() > 5 &&
            name.compare(name.size() - 5, 5, ".part") == 0)
            ++count;
    }
    return count;
}

class TitlesAtOnceTest : public VobrixSaveTest {
protected:
    void SetUp() override {
        VobrixSaveTest::SetUp();
        ASSERT_EQ(project.As(options), S_OK);
    }
    void TearDown() override {
        options.reset();
        VobrixSaveTest::TearDown();
    }
    ComPtr<IDVDCreaterOptions> options;
};

TEST_F(TitlesAtOnceTest, TheSettingIsKeptAndOutOfRangeValuesAreRefused) {
    int32_t count = -1;
    ASSERT_EQ(options->get_TitlesAtOnce(&count), S_OK);
    EXPECT_EQ(count, 0); // decided by the cores' use unless set
    for (int32_t wanted : {1, 2, 0}) {
        EXPECT_EQ(options->put_TitlesAtOnce(wanted), S_OK);
        EXPECT_EQ(options->get_TitlesAtOnce(&count), S_OK);
        EXPECT_EQ(count, wanted);
    }
    for (int32_t wrong : {-1, 3, 99})
        EXPECT_EQ(options->put_TitlesAtOnce(wrong), E_INVALIDARG) << wrong;
    EXPECT_EQ(options->get_TitlesAtOnce(&count), S_OK);
    EXPECT_EQ(count, 0);
}

// Three titles of different lengths, two converting at once: every title is
// on the disc with its length, the progress only rises, through 0..70 for
// the conversions, and ends at 100.
TEST_F(TitlesAtOnceTest, TwoAtOnceGiveTheWholeDiscWithRisingProgress) {
    AddClip("a.mp4", 3.0);
    AddClip("b.mp4", 1.0);
    AddClip("c.mp4", 2.0);
    ApplyWizard(1);
    ASSERT_EQ(options->put_TitlesAtOnce(2), S_OK);
    int mostWriting = 0;
    sink->answer = [&](int16_t state) {
        mostWriting = std::max(mostWriting, ConversionsWriting(temp));
        return state;
    };
    const std::string out = root / "out";
    ASSERT_EQ(Save(out), S_OK) << lastError;
    EXPECT_EQ(mostWriting, 2);

    const auto tracks = ListTitles(out);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_NEAR(tracks[0].length, 3.0, 0.35);
    EXPECT_NEAR(tracks[1].length, 1.0, 0.35);
    EXPECT_NEAR(tracks[2].length, 2.0, 0.35);
    const auto& events = sink->events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events.back(), 100);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1], events[i]) << "event " << i;
    // The conversions report within their band, and more than its ends.
    const auto inBand =
        std::count_if(events.begin(), events.end(), [](int16_t e) { return e > 0 && e < 70; });
    EXPECT_GT(inBand, 0);
    EXPECT_FALSE(HasIntermediateFiles(temp));
}

// A stop while two titles convert ends the build within half a second:
// both conversions stop, nothing of either movie is left, no disc, and no
// event follows.
TEST_F(TitlesAtOnceTest, AStopWhileTwoConvertEndsBothAtOnce) {
    AddCopies(3, 8.0);
    ApplyWizard(1);
    ASSERT_EQ(options->put_TitlesAtOnce(2), S_OK);
    size_t stoppedAt = 0;
    test::ProgressRecord::Clock::time_point stopTime;
    sink->answer = [&](int16_t state) -> int16_t {
        if (stoppedAt == 0 && ConversionsWriting(temp) == 2 && state > 2) {
            stoppedAt = sink->events.size();
            stopTime = test::ProgressRecord::Clock::now();
            return -1;
        }
        return state;
    };
    const std::string out = root / "out";
    EXPECT_EQ(Save(out), S_OK);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        test::ProgressRecord::Clock::now() - stopTime);
    ASSERT_GT(stoppedAt, 0u) << "two conversions never ran at once";
    EXPECT_LT(took.count(), 500);
    EXPECT_EQ(sink->events.size(), stoppedAt);
    EXPECT_EQ(ConversionsWriting(temp), 0);
    EXPECT_FALSE(HasIntermediateFiles(temp));
    EXPECT_TRUE(fs::is_empty(out + "/VIDEO_TS"));
}

// One at a time, a title's band is its own: the second of two titles of 2 s
// and 1 s starts at 46 (70 x 2 / 3), as a single conversion reports it.
TEST_F(TitlesAtOnceTest, OneAtATimeGivesEveryTitleItsOwnBand) {
    AddClip("a.mp4", 2.0);
    AddClip("b.mp4", 1.0);
    ApplyWizard(0);
    ASSERT_EQ(options->put_TitlesAtOnce(1), S_OK);
    int mostWriting = 0;
    sink->answer = [&](int16_t state) {
        mostWriting = std::max(mostWriting, ConversionsWriting(temp));
        return state;
    };
    ASSERT_EQ(Save(root / "out"), S_OK) << lastError;
    EXPECT_EQ(mostWriting, 1);
    const auto& events = sink->events;
    EXPECT_NE(std::find(events.begin(), events.end(), 46), events.end());
}

} // namespace
} // namespace morvane::authoring
