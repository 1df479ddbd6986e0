/*
 * Tests ConverterSession, which keeps a title list and a COM project (IDVDCreater) in step as
 * files are added, edited and given presets. Adding goes through AddFiles with a RecordingUser,
 * which records every message and question and supplies the answers. The helpers read file names
 * back both from the project's movies and from the list rows, so tests can check that the two
 * agree. Further tests cover refusals and their texts, the 99-title limit, parallel examination
 * keeping order, and presets setting aspect, rate control and the size estimate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "converter/converter_session.h"
#include "converter/disc_fit.h"
#include "converter/load_presets.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "platform/com/bstr.h"
#include "tests/converter/component_fixture.h"
#include "tests/converter/recording_user.h"

namespace morvane::converter {
namespace {

namespace fs = std::filesystem;
using morvane::com::Bstr;
using morvane::com::ComPtr;

// Adds a session and a recording user to the component fixture's work folder and clips.
class SessionTest : public test::ComponentTest {
protected:
    // A copy of the one-second clip under another name.
    std::string Copy(const std::string& name) {
        const std::string path = work_ / name;
        // Overwriting lets a name be copied again without throwing.
        fs::copy_file(ClipFile("clip.mp4"), path, fs::copy_options::overwrite_existing);
        return path;
    }
    // Reads each movie's file name from the project, in project order, as UTF-8 for comparison
    // with row paths.
    std::vector<std::string> ProjectFiles() {
        std::vector<std::string> files;
        int32_t count = 0;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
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

// The .VOB is refused as a DVD part, while a.mp4 and c.mp4 are added; the user is asked just once
// about the refusals.
TEST_F(SessionTest, BatchWithADvdPartAddsTheOthersAndAsksOnce) {
    user.answer = false;
    const std::vector<std::string> files{Copy("a.mp4"), Copy("b.VOB"), Copy("c.mp4")};
    AddFilesResult result = session.AddFiles(files, user);

    EXPECT_EQ(result.added, 2);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].path, files[1]);
    EXPECT_EQ(result.refused[0].reason, texts::kNotATitle);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.messages[0].Is(texts::kNotATitle));
    EXPECT_EQ(user.messages[0].kind, shell::MessageKind::Information);
    // The message text is the path, a blank line, then the reason text.
    EXPECT_EQ(user.messages[0].text, files[1] + "\n\n" + shell::Text(texts::kNotATitle));
    EXPECT_EQ(user.questions, std::vector<shell::TextId>{texts::kSomeFilesRefused});
    EXPECT_EQ(RowFiles(), (std::vector<std::string>{files[0], files[2]}));
    EXPECT_EQ(ProjectFiles(), RowFiles());
    // The one-second clip shows as 00:00:01.
    EXPECT_EQ(session.Titles().At(0).durationText, "00:00:01");
    EXPECT_TRUE(session.Titles().CanMove());
}

// Each refusal says what is wrong with the file: missing, a folder, or a
// format the converter cannot read.
TEST_F(SessionTest, RefusedFilesSayWhy) {
    user.answer = false;
    const std::string text = work_.Write("notes.mp4", "not a video at all");
    const std::string folder = work_ / "holiday";
    fs::create_directories(folder);
    const std::string missing = work_ / "missing.avi";
    AddFilesResult result = session.AddFiles({text, missing, folder}, user);
    EXPECT_EQ(result.added, 0);
    ASSERT_EQ(user.messages.size(), 3u);
    struct Expected {
        std::string file;
        shell::TextId id;
        std::string text;
    };
    // The unreadable file's message carries no path prefix, unlike the missing file and the
    // folder.
    const Expected expected[] = {
        {text, texts::kCannotOpenFile, shell::Text(texts::kCannotOpenFile)},
        {missing, texts::kInputMissing, missing + "\n\n" + shell::Text(texts::kInputMissing)},
        {folder, texts::kInputIsFolder, folder + "\n\n" + shell::Text(texts::kInputIsFolder)}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_TRUE(user.messages[i].Is(expected[i].id));
        EXPECT_EQ(user.messages[i].kind, shell::MessageKind::Error);
        EXPECT_EQ(user.messages[i].text, expected[i].text);
        EXPECT_EQ(user.messages[i].file, expected[i].file);
        EXPECT_EQ(result.refused[i].reason, expected[i].id);
    }
    EXPECT_TRUE(session.Titles().Empty());
    EXPECT_TRUE(ProjectFiles().empty());
}

// A DVD holds 99 titles: the 100th file is refused with a message naming
// the limit, before the project is asked.
TEST_F(SessionTest, TheHundredthTitleIsRefusedNamingTheLimit) {
    user.answer = false;
    const std::string clip = ClipFile("clip.mp4");
    // A hundred copies of the same path; a repeated file is taken again as a new title.
    std::vector<std::string> files(100, clip);
    AddFilesResult result = session.AddFiles(files, user);
    EXPECT_EQ(result.added, 99);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].reason, texts::kTooManyTitles);
    ASSERT_EQ(user.messages.size(), 1u);
    // The text must state the limit in words.
    EXPECT_NE(user.messages[0].text.find("at most 99 titles"), std::string::npos)
        << user.messages[0].text;
    EXPECT_EQ(session.Titles().Count(), 99);
    EXPECT_EQ(ProjectFiles().size(), 99u);
}

// A raw video stream carries no length: its duration reads as zero.
TEST_F(SessionTest, FileWithoutPlayingTimeIsRefusedLikeADvdPart) {
    user.answer = false;
    // Builds a video-only H.264 elementary stream, which has no duration to read.
    const std::string raw =
        ClipFile("raw.264", {.audio = false, .codec = "libx264", .muxer = "h264"});
    AddFilesResult result = session.AddFiles({raw}, user);
    EXPECT_EQ(result.added, 0);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_TRUE(user.messages[0].Is(texts::kNotATitle));
    EXPECT_EQ(user.messages[0].text, raw + "\n\n" + shell::Text(texts::kNotATitle));
    EXPECT_TRUE(ProjectFiles().empty());
}

// Files examined ahead on threads of their own give the very rows, titles
// and messages, in the given order, as files examined one by one: a batch
// of good clips with refused files between them, under every setting.
TEST_F(SessionTest, ABatchExaminedAheadKeepsItsOrder) {
    user.answer = false;
    const std::string text = work_.Write("notes.mp4", "not a video at all");
    const std::string folder = work_ / "holiday";
    fs::create_directories(folder);
    std::vector<std::string> files;
    // Twelve clips, with text files after clips 1, 5 and 9, missing files after 2, 6 and 10, a VOB
    // after 7 and the folder after 9: twenty files, eight of them refused.
    for (int i = 0; i < 12; ++i) {
        files.push_back(Copy("clip" + std::to_string(i) + ".mp4"));
        if (i % 4 == 1)
            files.push_back(text);
        if (i % 4 == 2)
            files.push_back(work_ / ("missing" + std::to_string(i) + ".avi"));
        if (i == 7)
            files.push_back(Copy("VTS_01_1.VOB"));
        if (i == 9)
            files.push_back(folder);
    }
    struct Outcome {
        std::vector<std::string> rows, titles, messageFiles, messageTexts;
    };
    // Each setting gets a fresh session and listener, so the results compare directly.
    auto addWith = [&](int jobs) {
        ConverterSession fresh;
        test::RecordingUser listener;
        listener.answer = false;
        fresh.SetJobs(jobs);
        EXPECT_EQ(fresh.Jobs(), jobs);
        AddFilesResult result = fresh.AddFiles(files, listener);
        EXPECT_EQ(result.added, 12);
        Outcome outcome;
        for (const auto& row : fresh.Titles().Rows())
            outcome.rows.push_back(row.path);
        int32_t count = 0;
        EXPECT_EQ(fresh.Project()->get_MovieCount(&count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IMovieParams> title;
            EXPECT_EQ(fresh.Project()->MovieGetAt(i, title.Put()), S_OK);
            Bstr name;
            title->get_FileName(name.Out());
            outcome.titles.push_back(name.Utf8());
        }
        for (const shell::Message& message : listener.messages) {
            outcome.messageFiles.push_back(message.file);
            outcome.messageTexts.push_back(message.text);
        }
        EXPECT_EQ(listener.questions, std::vector<shell::TextId>{texts::kSomeFilesRefused});
        return outcome;
    };
    // A single job examines files one by one and serves as the reference.
    const Outcome oneByOne = addWith(1);
    std::vector<std::string> expectedRows;
    // Only the clips, in their given order, should become rows and titles.
    for (const std::string& file : files)
        if (file.find("clip") != std::string::npos)
            expectedRows.push_back(file);
    EXPECT_EQ(oneByOne.rows, expectedRows);
    EXPECT_EQ(oneByOne.titles, expectedRows);
    // One message per refused file, eight here.
    EXPECT_EQ(oneByOne.messageFiles.size(), files.size() - expectedRows.size());
    // Every other setting must reproduce the reference exactly, message texts included.
    for (int jobs : {2, 0}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const Outcome ahead = addWith(jobs);
        EXPECT_EQ(ahead.rows, oneByOne.rows);
        EXPECT_EQ(ahead.titles, oneByOne.titles);
        EXPECT_EQ(ahead.messageFiles, oneByOne.messageFiles);
        EXPECT_EQ(ahead.messageTexts, oneByOne.messageTexts);
    }
}

TEST_F(SessionTest, EveryListEditIsReplayedOnTheProject) {
    std::vector<std::string> files;
    for (const char* name : {"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4"})
        files.push_back(Copy(name));
    ASSERT_EQ(session.AddFiles(files, user).added, 5);

    TitleList& titles = session.Titles();
    // Selecting rows 2 and 3 (3.mp4, 4.mp4) and moving them up gives 1,3,4,2,5; moving down twice
    // gives 1,2,3,4,5 and then 1,2,5,3,4.
    titles.Select(2);
    titles.Select(3);
    titles.MoveUp();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    titles.MoveDown();
    titles.MoveDown();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_EQ(RowFiles(),
              (std::vector<std::string>{files[0], files[1], files[4], files[2], files[3]}));
    // Removing the selection drops 3.mp4 and 4.mp4, leaving 1,2,5.
    session.Remove();
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_EQ(RowFiles(), (std::vector<std::string>{files[0], files[1], files[4]}));
    session.RemoveAll();
    EXPECT_TRUE(ProjectFiles().empty());
    // An empty project estimates zero KB.
    EXPECT_EQ(session.Estimate().kb, 0);
}

// A preset's picture shape and its filling of a disc reach the project with
// the formats: the rate held constant only for a preset that fills a disc.
TEST_F(SessionTest, ShapeAndRateControlGoWithThePreset) {
    ASSERT_EQ(session.AddFiles({ClipFile("clip.mp4")}, user).added, 1);
    ComPtr<IDVDCreaterOptions> options;
    // The options interface is queried from the same project object.
    ASSERT_EQ(ComPtr<IDVDCreater>(session.Project()).As(options), S_OK);
    struct Case {
        PresetAspect aspect;
        int32_t fitToDiscMB;
        int32_t projectAspect;
        int32_t rateControl;
    };
    for (const Case& c :
         {Case{PresetAspect::FourThree, 0, VOBRIX_ASPECT_4X3, VOBRIX_RATE_AVERAGE},
          Case{PresetAspect::Wide, 4700, VOBRIX_ASPECT_16X9, VOBRIX_RATE_CONSTANT},
          Case{PresetAspect::Automatic, 0, VOBRIX_ASPECT_AUTOMATIC, VOBRIX_RATE_AVERAGE}}) {
        // Only aspect and fitToDiscMB vary between cases; the rest of the preset stays fixed.
        TPreset preset;
        preset.frameWidth = 720;
        preset.frameHeight = 480;
        preset.frameRate = 29.97;
        preset.videoBitrate = 9300000;
        preset.audioBitrate = 192000;
        preset.audioSampleRate = 48000;
        preset.audioChannels = 2;
        preset.aspect = c.aspect;
        preset.fitToDiscMB = c.fitToDiscMB;
        session.Presets().Append("p", preset);
        // The appended preset is selected so it is the one applied.
        session.Presets().Select(session.Presets().Count() - 1);
        ASSERT_TRUE(session.ApplyPreset());
        int32_t aspect = -1, rate = -1;
        EXPECT_EQ(options->get_Aspect(&aspect), S_OK);
        EXPECT_EQ(options->get_RateControl(&rate), S_OK);
        EXPECT_EQ(aspect, c.projectAspect);
        EXPECT_EQ(rate, c.rateControl);
        // A disc fit exists only for a preset with a positive fitToDiscMB.
        EXPECT_EQ(session.Fit().has_value(), c.fitToDiscMB > 0);
    }
}

TEST_F(SessionTest, PresetIsPushedAndEstimated) {
    // With no preset selected, ApplyPreset returns false and sends nothing.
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
        // The GOP length is 0.48 s at 25 fps and 0.4004 s otherwise.
        const double gop = p.frameRate == 25.0 ? 0.48 : 0.4004;
        // Per second: audio term plus one, video term, one, and two per GOP; e.g. 192000 audio,
        // 9300000 video at 29.97 fps gives 12.89+577.21+1+5.00 ≈ 596.09.
        const double perSecond =
            (p.audioBitrate / 16152.0 + 1.0) + p.videoBitrate / 16112.0 + 1.0 + 2.0 / gop;
        int32_t projectKB = 0;
        ASSERT_EQ(session.Project()->GetEstimationSizeKB(&projectKB), S_OK);
        // The project doubles that rate over the duration and truncates; 1.0 s at 596.09 gives
        // 1192 KB.
        EXPECT_EQ(projectKB, static_cast<int32_t>(duration * perSecond * 2));
        // The session shows the most the folder takes around those streams.
        const SizeEstimate estimate = session.Estimate(',');
        const std::vector<double> seconds{static_cast<double>(session.Titles().Rows()[0].seconds)};
        // The project's bytes are widened by MaximumFolderBytes and rounded up to whole KB, so
        // 1025 bytes counts as 2 KB.
        EXPECT_EQ(estimate.kb,
                  (MaximumFolderBytes(int64_t{projectKB} * 1024, seconds, 0) + 1023) / 1024);
        // The text, bar width and fraction all derive from the same rounded KB.
        EXPECT_EQ(estimate.text, SizeText(estimate.kb, ','));
        EXPECT_EQ(estimate.barWidth, SizeBarWidth(estimate.kb));
        EXPECT_EQ(estimate.fraction, SizeBarFraction(estimate.kb));
    }
}

} // namespace
} // namespace morvane::converter
