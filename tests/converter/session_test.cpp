#include <gtest/gtest.h>

#include <filesystem>

#include "converter/converter_session.h"
#include "converter/load_presets.h"
#include "converter/size_estimate.h"
#include "platform/com/bstr.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/recording_user.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using morvane::com::Bstr;
using morvane::com::ComPtr;

class SessionTest : public test::ComponentTest {
protected:
    // A copy of the one-second clip under another name.
    std::string Copy(const std::string& name) {
        const std::string path = work_ / name;
        fs::copy_file(ClipFile("clip.mp4"), path, fs::copy_options::overwrite_existing);
        return path;
    }
    std::vector<std::string> ProjectFiles() {
        std::vector<std::string> files;
        int32_t count = 0;
        EXPECT_EQ(session.Project()->get_MovieCount(&count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IMovieParams> title;
            EXPECT_EQ(session.Project()->MovieGetAt(i, title.Put()), S_OK);
            Bstr name;
            title->get_FileName(name.Out());
            files.push_back(name.Utf8());
        }
        return files;
    }
    std::vector<std::string> RowFiles() const {
        std::vector<std::string> files;
        for (const auto& row : session.Titles().Rows())
            files.push_back(row.path);
        return files;
    }

    ConverterSession session;
    test::RecordingUser user;
};

TEST_F(SessionTest, BatchWithADvdPartAddsTheOthersAndAsksOnce) {
    user.answer = false;
    const std::vector<std::string> files{Copy("a.mp4"), Copy("b.VOB"), Copy("c.mp4")};
    AddFilesResult result = session.AddFiles(files, user);

    EXPECT_EQ(result.added, 2);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].path, files[1]);
    EXPECT_EQ(result.refused[0].key, "IDS_8");
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].key, "IDS_8");
    EXPECT_EQ(user.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(user.messages[0].text,
              files[1] + "\n\n" + MessageText(StringTable::MainWindow, "IDS_8"));
    EXPECT_EQ(user.questions, std::vector<std::string>{"IDS_4"});
    EXPECT_EQ(RowFiles(), (std::vector<std::string>{files[0], files[2]}));
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_EQ(session.Titles().At(0).durationText, "00:00:01");
    EXPECT_TRUE(session.Titles().CanMove());
}

TEST_F(SessionTest, FileTheConverterCannotOpenIsRefusedWithItsOwnMessage) {
    user.answer = false;
    const std::string text = work_.Write("notes.mp4", "not a video at all");
    AddFilesResult result = session.AddFiles({text, work_ / "missing.avi"}, user);
    EXPECT_EQ(result.added, 0);
    ASSERT_EQ(user.messages.size(), 2u);
    for (const Message& message : user.messages) {
        EXPECT_EQ(message.key, "IDS_7");
        EXPECT_EQ(message.kind, MessageKind::Error);
        EXPECT_EQ(message.text, MessageText(StringTable::MainWindow, "IDS_7"));
    }
    EXPECT_EQ(user.messages[0].file, text);
    EXPECT_TRUE(session.Titles().Empty());
    EXPECT_TRUE(ProjectFiles().empty());
}

// A raw video stream carries no length: its duration reads as zero.
TEST_F(SessionTest, FileWithoutPlayingTimeIsRefusedLikeADvdPart) {
    user.answer = false;
    const std::string raw =
        ClipFile("raw.264", {.audio = false, .codec = "libx264", .muxer = "h264"});
    AddFilesResult result = session.AddFiles({raw}, user);
    EXPECT_EQ(result.added, 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].key, "IDS_8");
    EXPECT_EQ(user.messages[0].text, raw + "\n\n" + MessageText(StringTable::MainWindow, "IDS_8"));
    EXPECT_TRUE(ProjectFiles().empty());
}

TEST_F(SessionTest, EveryListEditIsReplayedOnTheProject) {
    std::vector<std::string> files;
    for (const char* name : {"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4"})
        files.push_back(Copy(name));
    ASSERT_EQ(session.AddFiles(files, user).added, 5);

    TitleList& titles = session.Titles();
    titles.Select(2);
    titles.Select(3);
    titles.MoveUp();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    titles.MoveDown();
    titles.MoveDown();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_EQ(RowFiles(),
              (std::vector<std::string>{files[0], files[1], files[4], files[2], files[3]}));
    session.Remove();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_EQ(RowFiles(), (std::vector<std::string>{files[0], files[1], files[4]}));
    session.RemoveAll();
    EXPECT_TRUE(ProjectFiles().empty());
    EXPECT_EQ(session.Estimate().kb, 0);
}

TEST_F(SessionTest, PresetIsPushedAndEstimated) {
    EXPECT_FALSE(session.ApplyPreset()); // nothing selected: nothing sent
    const std::string presets = std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
    ASSERT_TRUE(LoadPresets(session.Presets(), presets, 0).ok);
    ASSERT_EQ(session.AddFiles({ClipFile("clip.mp4")}, user).added, 1);

    ComPtr<IMovieParams> title;
    ASSERT_EQ(session.Project()->MovieGetAt(0, title.Put()), S_OK);
    double duration = 0.0;
    ASSERT_EQ(title->get_Duration(&duration), S_OK);
    for (int index : {0, 2, 3}) {
        SCOPED_TRACE(index);
        session.Presets().Select(index);
        ASSERT_TRUE(session.ApplyPreset());
        const TPreset& p = *session.Presets().Selected();
        const double gop = p.frameRate == 25.0 ? 0.48 : 0.4004;
        const double perSecond =
            (p.audioBitrate / 16152.0 + 1.0) + p.videoBitrate / 16112.0 + 1.0 + 2.0 / gop;
        const SizeEstimate estimate = session.Estimate(',');
        EXPECT_EQ(estimate.kb, static_cast<int64_t>(duration * perSecond * 2));
        EXPECT_EQ(estimate.text, SizeText(estimate.kb, ','));
        EXPECT_EQ(estimate.barWidth, SizeBarWidth(estimate.kb));
    }
}

} // namespace
} // namespace morvane::converter
