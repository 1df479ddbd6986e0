// Every decision of the burn job, against scripted recorders whose writes
// take the real image of the DVD folder fixture.
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "burner/disc_info.h"
#include "burner/texts.h"
#include "tests/burner/burner_fixture.h"

namespace morvane::burner {
namespace {

namespace fs = std::filesystem;
using burnengine::DeviceScript;
using burnengine::kMediaCdR;
using burnengine::kMediaDvdPlusRw;
using burnengine::kMediaDvdR;
using burnengine::kMediaDvdRw;
using burnengine::kMediaNone;
using shell::Text;
using testing::BurnerFixture;

// Tests every decision of the burn job by starting the fixture with scripted recorders, calling
// the job, and checking the recorded device calls, the messages and questions shown, the progress
// window state and the image the scripted write produced. Small builders such as BlankDvdR,
// DvdRwWithData, Media, Small and WithoutFeature compose DeviceScript values, and the
// parameterised suites feed them through one test body each for refusals and for step failures.
// Expected texts are rebuilt from the same text ids the job uses, with Joined putting a blank line
// between paragraphs, so the tests check both which message came and how it was assembled.
std::string Joined(const std::string& a, const std::string& b) {
    return a + "\n\n" + b;
}

DeviceScript BlankDvdR() {
    DeviceScript s;
    s.mediaType = kMediaDvdR;
    return s;
}

// A rewritable DVD that already holds data, which every erase path starts from.
DeviceScript DvdRwWithData() {
    DeviceScript s;
    s.mediaType = kMediaDvdRw;
    s.erasable = true;
    s.holdsData = true;
    return s;
}

// Holds-data and erase question share the first paragraph, separated by a space; the warning is
// the second paragraph.
std::string EraseQuestion() {
    return Joined(Text(texts::kDiscHoldsData) + " " + Text(texts::kEraseQuestion),
                  Text(texts::kEraseWarning));
}

// Keeps only the text of each question so a whole list can be compared with EXPECT_EQ.
std::vector<std::string> QuestionTexts(const std::vector<shell::Message>& questions) {
    std::vector<std::string> texts;
    for (const auto& q : questions)
        texts.push_back(q.text);
    return texts;
}

class BurnJobTest : public BurnerFixture {
protected:
    // Linear search of the recorded call names; exact string match, so "EraseDisc quick 11080"
    // does not count as "EraseDisc".
    bool Contains(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The job was refused before anything was started on the recorder.
    void ExpectNothingStarted() {
        // A refused job must leave the recorder unlocked and unwritten, no job running, no
        // progress window and the main window still enabled.
        auto calls = Device()->Calls();
        EXPECT_FALSE(Contains(calls, "LockDevice"));
        EXPECT_FALSE(Contains(calls, "Write"));
        EXPECT_FALSE(main_->Job().Running());
        EXPECT_FALSE(progress_.shown);
        EXPECT_TRUE(view_.mainEnabled);
    }
};

// One disc the job must refuse; message receives the bytes the image needs because only the
// too-small refusal prints a size, the other cases ignore it.
struct RefusalCase {
    const char* name;
    DeviceScript script;
    std::function<std::string(double neededBytes)> message;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class DiscRefusalTest : public BurnJobTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DiscRefusalTest, DiscThatCannotTakeTheFolderIsRefusedWithItsMessage) {
    // The job is called directly rather than through the fixture's Burn() because a refusal
    // happens at once and leaves nothing to run.
    ASSERT_NO_FATAL_FAILURE(Start({GetParam().script}));
    main_->Job().Burn();
    // Read after Burn so the expected size is the image size at the time the job decided.
    double needed = main_->Image().GetImageSizeBytes();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{GetParam().message(needed)});
    // Refusals never ask anything, not even the erase question.
    EXPECT_TRUE(view_.questions.empty());
    ExpectNothingStarted();
}

// Drops one recorder feature from a script so the recorder cannot rewrite that media.
DeviceScript WithoutFeature(DeviceScript s, int feature) {
    s.features.erase(feature);
    return s;
}

DeviceScript Media(int code, bool data = false, bool erasable = false) {
    DeviceScript s;
    s.mediaType = code;
    s.holdsData = data;
    s.erasable = erasable;
    return s;
}

// A recorder whose access fails; the reason is the text the refusal must show under its message.
DeviceScript Unreachable(std::string reason) {
    DeviceScript s;
    s.unreachable = std::move(reason);
    return s;
}

// Caps the disc capacity in blocks; 2048-byte blocks, as the exact-capacity test divides by 2048.
DeviceScript Small(DeviceScript s, int64_t blocks) {
    s.capacityBlocks = blocks;
    return s;
}

// The refusal of a disc with room for 1000 blocks.
std::string TooSmallMessage(double needed) {
    // Three paragraphs: no room, the disc's room, the room needed. 1000 blocks × 2048 bytes =
    // 2,048,000 bytes, and 2,048,000 / 1,048,576 ≈ 1.953, printed with two decimals as "1.95".
    return Joined(Joined(Text(texts::kNotEnoughRoom), "1.95 Mb " + Text(texts::kSpaceOnDisc)),
                  FormatFixed2(needed / kMiB, ".") + " Mb " + Text(texts::kSpaceNeeded));
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DiscRefusalTest,
    ::testing::Values(
        RefusalCase{"NoDisc", Media(kMediaNone), [](double) { return Text(texts::kNoDisc); }},
        RefusalCase{"RecorderUnreachable", Unreachable("/dev/scripted0: the drive went away"),
                    [](double) {
                        // The recorder's own reason is shown verbatim as the second paragraph.
                        return Joined(Text(texts::kRecorderUnusable),
                                      "/dev/scripted0: the drive went away");
                    }},
        RefusalCase{
            "CdR", Media(kMediaCdR),
            [](double) { return Joined(Text(texts::kNotADvd), Text(texts::kInsertWritableDvd)); }},
        RefusalCase{
            "CdRwWithData", Media(burnengine::kMediaCdRw, true, true),
            [](double) { return Joined(Text(texts::kNotADvd), Text(texts::kInsertWritableDvd)); }},
        RefusalCase{"DvdRWithData", Media(kMediaDvdR, true, false),
                    [](double) { return Text(texts::kDiscNotErasable); }},
        RefusalCase{
            "DvdRwWithDataRecorderCannotRewrite",
            WithoutFeature(DvdRwWithData(), burnengine::kFeatureDvdRwWrite),
            [](double) { return Joined(Text(texts::kDiscHoldsData), Text(texts::kCannotErase)); }},
        RefusalCase{
            "DvdPlusRwWithDataRecorderCannotRewrite",
            WithoutFeature(Media(kMediaDvdPlusRw, true, true), burnengine::kFeatureDvdPlusRwWrite),
            [](double) { return Joined(Text(texts::kDiscHoldsData), Text(texts::kCannotErase)); }},
        RefusalCase{
            "ErasableMediaOutsideTheFeatureTable", Media(burnengine::kMediaDvdPlusR, true, true),
            [](double) { return Joined(Text(texts::kDiscHoldsData), Text(texts::kCannotErase)); }},
        RefusalCase{"BlankDiscTooSmall", Small(BlankDvdR(), 1000), TooSmallMessage},
        // The room once erased decides, before anything is asked or erased.
        RefusalCase{"RewritableDiscWithDataTooSmallOnceErased", Small(DvdRwWithData(), 1000),
                    TooSmallMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurnJobTest, BlankDvdIsWrittenWithTheDiscTitleAndEjectedBeforeTheSuccessMessage) {
    // The title and eject options are set after Start but before Burn, so they are read when the
    // job runs, not when it is set up.
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    options_.title = "Summer 2024";
    options_.eject = true;
    bool ejectedBeforeMessage = false;
    // Records at the moment the success message is shown whether the eject call has already
    // happened.
    view_.onMessage = [&](const shell::Message& message) {
        if (message.Is(texts::kBurnComplete)) {
            auto calls = Device()->Calls();
            ejectedBeforeMessage = Contains(calls, "Eject");
        }
    };
    ASSERT_NO_FATAL_FAILURE(Burn());

    EXPECT_TRUE(main_->Job().Succeeded());
    EXPECT_EQ(MessageIds(), std::vector<shell::TextId>{texts::kBurnComplete});
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  Joined(Text(texts::kBurnComplete), Text(texts::kLabelWritten) + " SUMMER_2024")});
    EXPECT_TRUE(ejectedBeforeMessage);
    EXPECT_TRUE(view_.questions.empty());
    auto calls = Device()->Calls();
    // The full call order of a blank-disc burn with eject; no erase call appears because the disc
    // is blank.
    EXPECT_EQ(calls, (std::vector<std::string>{"Refresh logical", "LockDevice", "Write",
                                               "UnlockDevice", "Eject", "UnlockDevice"}));
    // The bar went up to 100 and back to 0; the window stays open with "Close".
    EXPECT_EQ(*std::max_element(progress_.positions.begin(), progress_.positions.end()), 100);
    // The last position is the reset, so the maximum, not the last value, shows the bar reached
    // 100.
    EXPECT_EQ(progress_.positions.back(), 0);
    EXPECT_TRUE(progress_.shown);
    EXPECT_EQ(progress_.closeCaption, Text(texts::kClose));
    EXPECT_TRUE(progress_.closeEnabled);
    // The main window stays disabled until the progress window is closed, which the end of this
    // test checks.
    EXPECT_FALSE(view_.mainEnabled) << "enabled again when the progress window closes";
    EXPECT_EQ(view_.applicationTitle, view_.Caption());
    // The first caption carries the percentage prefix; the last restores the plain caption.
    EXPECT_EQ(progress_.captions.front(), "0% " + Text(texts::kProgressCaption));
    EXPECT_EQ(progress_.captions.back(), view_.Caption());

    // The scripted write produced a real image: isoinfo must see the label as the volume id and
    // the player libraries must find both titles.
    std::string iso = morvane::testing::RunTool({"isoinfo", "-d", "-i", tmp_.File("disc0.iso")});
    EXPECT_NE(iso.find("Volume id: SUMMER_2024"), std::string::npos) << iso;
    EXPECT_EQ(morvane::testing::CheckWithPlayerLibraries(tmp_.File("disc0.iso")).titles, 2);

    // Pressing "Close" after success hides the window and hands control back to the main window.
    main_->Progress().PressClose();
    EXPECT_FALSE(progress_.shown);
    EXPECT_TRUE(view_.mainEnabled);
}

TEST_F(BurnJobTest, WithoutEjectTheDiscStaysIn) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_TRUE(main_->Job().Succeeded());
    auto calls = Device()->Calls();
    EXPECT_FALSE(Contains(calls, "Eject"));
    // Without eject the device must still end unlocked.
    EXPECT_FALSE(Device()->Locked());
}

TEST_F(BurnJobTest, ImageExactlyAsLargeAsTheBlankCapacityIsAccepted) {
    // The second Start argument differs from the other tests; the script is replaced right below
    // anyway.
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}, true));
    // Integer division; an ISO image is a whole number of 2048-byte blocks, so this is exactly the
    // blocks the image fills.
    int64_t blocks = static_cast<int64_t>(main_->Image().GetImageSizeBytes()) / 2048;
    DeviceScript exact = Small(BlankDvdR(), blocks);
    // Small builds a fresh script that lacks the output file, so it is set again to let the write
    // land in the image file.
    exact.outputFile = tmp_.File("disc0.iso");
    Device()->SetScript(exact);
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_TRUE(main_->Job().Succeeded()) << ::testing::PrintToString(MessageTexts());

    // One block short must be refused; no output file is needed because the refusal comes before
    // any write.
    Device()->SetScript(Small(BlankDvdR(), blocks - 1));
    view_.messages.clear();
    main_->Job().Burn();
    ASSERT_EQ(view_.messages.size(), 1u);
    // rfind at position 0 checks that the message begins with the not-enough-room text, leaving
    // the sizes unchecked.
    EXPECT_EQ(view_.messages[0].text.rfind(Text(texts::kNotEnoughRoom), 0), 0u);
}

TEST_F(BurnJobTest, RewritableDiscWithDataIsErasedAfterYesThenWritten) {
    ASSERT_NO_FATAL_FAILURE(Start({DvdRwWithData()}));
    // The scripted view answers Yes to the erase question.
    view_.answer = true;
    ASSERT_NO_FATAL_FAILURE(Burn());

    EXPECT_EQ(QuestionTexts(view_.questions), std::vector<std::string>{EraseQuestion()});
    EXPECT_EQ(view_.questions[0].kind, shell::MessageKind::Confirmation);
    EXPECT_EQ(view_.questions[0].buttons, shell::MessageButton::Yes | shell::MessageButton::No);
    EXPECT_TRUE(main_->Job().Succeeded());
    // The job reports that it went through an erase.
    EXPECT_TRUE(main_->Job().ErasingFlag());
    // The erase path starts the timer once.
    EXPECT_EQ(view_.timerStarts, 1);
    // The erase is the first step after locking, before the write, within one lock.
    EXPECT_EQ(Device()->Calls(),
              (std::vector<std::string>{"Refresh logical", "LockDevice", "EraseDisc quick 11080",
                                        "Write", "UnlockDevice", "UnlockDevice"}));

    // The erase fills at most the first tenth of the bar, the write the rest.
    ASSERT_GT(positionsBeforeWrite_, 1u);
    std::vector<int> erase(progress_.positions.begin(),
                           progress_.positions.begin() + positionsBeforeWrite_);
    std::vector<int> write(progress_.positions.begin() + positionsBeforeWrite_,
                           progress_.positions.end() - 1); // the last is the reset to 0
    // The erase rises one step at a time from 0 to 8 and never reaches the write's starting 10.
    EXPECT_EQ(*std::max_element(erase.begin(), erase.end()), 8);
    EXPECT_EQ(erase, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_FALSE(write.empty());
    // The write starts at 10 and rises without going back to 100.
    EXPECT_EQ(write.front(), 10);
    EXPECT_EQ(write.back(), 100);
    EXPECT_TRUE(std::is_sorted(write.begin(), write.end()));
    // The erase percentage also shows in the caption.
    EXPECT_EQ(std::find(progress_.captions.begin(), progress_.captions.end(),
                        "8% " + Text(texts::kProgressCaption)) != progress_.captions.end(),
              true);

    // "Stop" is not available while erasing, and the window cannot close.
    EXPECT_FALSE(closeEnabledAtHandOver_);
    EXPECT_FALSE(formCloseAtHandOver_);
}

// The folder is read again at "Burn": one that is no longer a DVD-Video
// folder is refused before the disc is looked at or erased.
TEST_F(BurnJobTest, FolderThatChangedSinceItWasLoadedIsRefusedBeforeTheErase) {
    // The test works on a copy so a file can be removed without harming the shared fixture folder.
    std::string copy = tmp_.File("VIDEO_TS");
    morvane::testing::CopyTree(dvd_ + "/VIDEO_TS", copy);
    // With false the fixture loads no folder, so the copy is loaded explicitly below.
    ASSERT_NO_FATAL_FAILURE(Start({DvdRwWithData()}, false));
    ASSERT_TRUE(main_->LoadDvdFolder(copy, true));
    // The loaded folder loses its VIDEO_TS.IFO after it was accepted, so only the second reading
    // at Burn can notice.
    fs::remove(copy + "/VIDEO_TS.IFO");
    view_.answer = true;
    main_->Job().Burn();
    EXPECT_EQ(MessageIds(), std::vector<shell::TextId>{texts::kNotADvdFolder});
    EXPECT_TRUE(view_.questions.empty());
    // Not even the "Refresh logical" call happens, which shows the folder check runs before the
    // disc is looked at.
    EXPECT_TRUE(Device()->Calls().empty());
    ExpectNothingStarted();
}

TEST_F(BurnJobTest, NoToTheEraseQuestionLeavesTheDiscAlone) {
    ASSERT_NO_FATAL_FAILURE(Start({DvdRwWithData()}));
    // Answering No ends the job silently: one question, no message.
    view_.answer = false;
    main_->Job().Burn();
    EXPECT_EQ(view_.questions.size(), 1u);
    EXPECT_TRUE(view_.messages.empty());
    ExpectNothingStarted();
}

// Anyone can start the burner with "autostart": the data on a disc is still
// the user's, so the question comes all the same; a blank disc starts at once.
TEST_F(BurnJobTest, AutostartAsksBeforeErasingADiscThatHoldsData) {
    ASSERT_NO_FATAL_FAILURE(Start({DvdRwWithData()}, false));
    // The command line names the folder and carries "fromapp" and "autostart".
    main_->ReadCommandLine({dvd_, "fromapp", "autostart"});
    ASSERT_TRUE(main_->Autostart());
    view_.answer = false;
    // Answered No, the autostart leaves the disc untouched.
    main_->StartIfAutostart();
    EXPECT_EQ(QuestionTexts(view_.questions), std::vector<std::string>{EraseQuestion()});
    ExpectNothingStarted();

    // A second call asks again and goes ahead on Yes, so a No does not prevent a later autostart.
    view_.answer = true;
    main_->StartIfAutostart();
    // The job runs on the event loop, which must be driven to reach success.
    ASSERT_NO_FATAL_FAILURE(RunLoop());
    EXPECT_EQ(view_.questions.size(), 2u);
    EXPECT_TRUE(main_->Job().Succeeded());
    EXPECT_TRUE(Contains(Device()->Calls(), "EraseDisc quick 11080"));
}

// A blank disc needs no question, so the autostart burns directly.
TEST_F(BurnJobTest, AutostartOnABlankDiscStartsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}, false));
    main_->ReadCommandLine({dvd_, "fromapp", "autostart"});
    main_->StartIfAutostart();
    ASSERT_NO_FATAL_FAILURE(RunLoop());
    EXPECT_TRUE(view_.questions.empty());
    EXPECT_TRUE(main_->Job().Succeeded());
}

TEST_F(BurnJobTest, WithoutAutostartNothingStartsByItself) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}, false));
    main_->ReadCommandLine({dvd_, "fromapp"});
    // Without "autostart" the call does nothing, not even a refresh of the recorder.
    main_->StartIfAutostart();
    EXPECT_FALSE(main_->Job().Running());
    EXPECT_TRUE(Device()->Calls().empty());
}

TEST_F(BurnJobTest, DvdPlusRwWithDataIsErasedWhenTheRecorderCanRewriteIt) {
    // The fixture's view answer is not set here; the test checks that one question was asked and
    // that the burn succeeded.
    ASSERT_NO_FATAL_FAILURE(Start({Media(kMediaDvdPlusRw, true, true)}));
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_EQ(view_.questions.size(), 1u);
    EXPECT_TRUE(main_->Job().Succeeded());
}

// One step the recorder fails; message is the text id the job must show, reason the recorder's
// text shown under it.
struct FailureCase {
    const char* name;
    DeviceScript script;
    shell::TextId message;
    const char* reason; // what the recorder said, shown under the message
    // Set only where the erase finished before the failure, which the test checks as exactly one
    // timer start.
    bool erased;
};

class JobFailureTest : public BurnJobTest, public ::testing::WithParamInterface<FailureCase> {};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(JobFailureTest, FailedStepEndsTheJobWithItsMessageAndClosesTheWindow) {
    // Every failure goes through the full Burn so the job really reaches the failing step.
    ASSERT_NO_FATAL_FAILURE(Start({GetParam().script}));
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_EQ(MessageIds(), std::vector<shell::TextId>{GetParam().message});
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{Joined(Text(GetParam().message), GetParam().reason)});
    // The message carries the recorder's device path in its file field.
    EXPECT_EQ(view_.messages.at(0).file, Device()->GetDriveLetter());
    EXPECT_FALSE(main_->Job().Succeeded());
    // A failure ends the job through its stop flag.
    EXPECT_TRUE(main_->Job().StopFlag());
    EXPECT_FALSE(progress_.shown) << "a failed job closes its window";
    EXPECT_TRUE(view_.mainEnabled);
    EXPECT_FALSE(Device()->Locked());
    EXPECT_EQ(view_.applicationTitle, view_.Caption());
    // A failed job never plays the completion chime.
    EXPECT_EQ(std::count(view_.events.begin(), view_.events.end(), "chime"), 0);
    EXPECT_EQ(view_.timerStarts, GetParam().erased ? 1 : 0);
}

// The recorder refuses to start an erase of a rewritable disc holding data.
DeviceScript RefusingErase() {
    auto s = DvdRwWithData();
    s.refuseErase = true;
    return s;
}
// The erase starts but fails.
DeviceScript FailingErase() {
    auto s = DvdRwWithData();
    s.failErase = true;
    return s;
}
// A blank disc whose write cannot start.
DeviceScript RefusingWrite() {
    auto s = BlankDvdR();
    s.refuseWrite = true;
    return s;
}
// The write fails once it reaches half of the image.
DeviceScript FailingWrite() {
    auto s = BlankDvdR();
    s.failWriteAtPercent = 50;
    return s;
}
// The erase completes, then the write fails at 30 percent.
DeviceScript FailingWriteAfterErase() {
    auto s = DvdRwWithData();
    s.failWriteAtPercent = 30;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, JobFailureTest,
    ::testing::Values(FailureCase{"EraseRefused", RefusingErase(), texts::kCannotErase,
                                  "the disc cannot be erased", false},
                      FailureCase{"EraseFails", FailingErase(), texts::kEraseFailed,
                                  "the scripted erase failed", false},
                      FailureCase{"WriteRefused", RefusingWrite(), texts::kWriteNotStarted,
                                  "the scripted recorder refuses to write", false},
                      FailureCase{"WriteFails", FailingWrite(), texts::kWriteFailed,
                                  "the scripted write failed", false},
                      FailureCase{"WriteFailsAfterErase", FailingWriteAfterErase(),
                                  texts::kWriteFailed, "the scripted write failed", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurnJobTest, StopDuringTheWriteEndsWithoutMessageOrSuccess) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    std::mutex mutex;
    std::condition_variable cv;
    bool halfway = false, stopped = false;
    // Half of the image in bytes; the stream hook pauses the write once this much has been
    // delivered.
    int64_t half = static_cast<int64_t>(main_->Image().GetImageSizeBytes()) / 2;
    // The hook runs while the write streams the image, reporting the bytes delivered so far; once
    // past half it signals the test and blocks until "Stop" was pressed, so the stop lands in the
    // middle of the write.
    main_->Image().SetStreamHook([&](int64_t delivered) {
        if (delivered < half)
            return;
        std::unique_lock lock(mutex);
        halfway = true;
        cv.notify_all();
        // The 60-second limit keeps a broken job from hanging the test forever.
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return stopped; });
    });
    // Burn returns while the write goes on, so the test can wait for the halfway signal.
    main_->Job().Burn();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return halfway; }));
    }
    // Delivers the pending status events so the progress window shows the running write with its
    // "Stop" button.
    main_->Engine().ProcessEvents();
    ASSERT_TRUE(main_->Progress().Running());
    ASSERT_TRUE(main_->Progress().CloseEnabled()) << "Stop is available during the write";
    EXPECT_EQ(progress_.closeCaption, Text(texts::kStop));
    main_->Progress().PressClose(); // "Stop"
    {
        std::lock_guard lock(mutex);
        // Set under the mutex before notifying so the hook's predicate cannot miss it.
        stopped = true;
    }
    cv.notify_all();
    // The hook returns and the write ends in the stop; the loop runs the job to its end.
    ASSERT_NO_FATAL_FAILURE(RunLoop());

    EXPECT_TRUE(view_.messages.empty());
    EXPECT_FALSE(main_->Job().Succeeded());
    EXPECT_FALSE(progress_.shown);
    EXPECT_FALSE(Device()->Locked());
    // A stopped write removes its partial output.
    EXPECT_FALSE(fs::exists(tmp_.File("disc0.iso"))) << "no half-written image is left";
}

TEST_F(BurnJobTest, FolderChecksComeBeforeTheDisc) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    // An empty folder field and then a folder that does not exist each get their own message.
    view_.folder = "";
    main_->Job().Burn();
    view_.folder = tmp_.File("gone");
    main_->Job().Burn();
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{Text(texts::kNoFolderGiven), Text(texts::kFolderMissing)}));
    // Neither refusal touches the recorder.
    EXPECT_EQ(Device()->Calls(), std::vector<std::string>{});
}

TEST_F(BurnJobTest, WithoutRecorderTheJobDoesNotStart) {
    // With no recorder the fixture start already shows the no-recorder message; Burn shows it
    // again and starts nothing.
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text(texts::kNoRecorder)});
    view_.messages.clear();
    main_->Job().Burn();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text(texts::kNoRecorder)});
    EXPECT_FALSE(main_->Job().Running());
}

TEST_F(BurnJobTest, TypedFolderIsTheOneBurnt) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}, false));
    // Nothing loaded, but the field names the folder above VIDEO_TS.
    view_.folder = dvd_;
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_TRUE(main_->Job().Succeeded());
    // After the burn the field names the VIDEO_TS folder itself.
    EXPECT_EQ(view_.folder, dvd_ + "/VIDEO_TS");

    // A typed folder that is no DVD folder stops the job.
    view_.messages.clear();
    // An existing but empty folder is not a DVD folder.
    fs::create_directories(tmp_.File("not-a-dvd"));
    view_.folder = tmp_.File("not-a-dvd");
    main_->Job().Burn();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text(texts::kNotADvdFolder)});
    EXPECT_FALSE(main_->Job().Running());
}

TEST_F(BurnJobTest, EventsOutsideAJobChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    // Status events delivered with no job running are ignored: no message, no timer, no success.
    main_->Job().OnWriteStatus(burnengine::kWriteFinished, 100);
    main_->Job().OnWriteStatus(burnengine::kWriteFailed, 0);
    main_->Job().OnEraseStatus(burnengine::kEraseComplete, 100);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(view_.timerStarts, 0);
    EXPECT_FALSE(main_->Job().Succeeded());
}

TEST_F(BurnJobTest, SecondRecorderIsUsedOnceSelected) {
    // Device 0 has no disc and is selected first; device 1 holds a blank DVD-R.
    ASSERT_NO_FATAL_FAILURE(Start({Media(kMediaNone), BlankDvdR()}));
    EXPECT_EQ(main_->SelectedDevice(), Device(0));
    options_.selected = 1;
    main_->SelectChosenRecorder();
    EXPECT_EQ(main_->SelectedDevice(), Device(1));
    ASSERT_NO_FATAL_FAILURE(Burn());
    EXPECT_TRUE(main_->Job().Succeeded());
    // Once the second recorder is chosen, the first is never called.
    EXPECT_TRUE(Device(0)->Calls().empty());
}

// The completion message names the label when the title had to change.
TEST_F(BurnJobTest, CompletionMessageNamesTheLabelThatWasWritten) {
    // A title and the exact completion message it must produce.
    struct Case {
        const char* title;
        std::string message;
    };
    // The label is named only when it differs from the title: an empty title and one already valid
    // give the bare message; accents are dropped, letters uppercased and other characters replaced
    // by underscores; a long title is cut to 32 characters, as in
    // "A_VERY_LONG_TITLE_OF_A_SUMMER_HO".
    const Case cases[] = {
        {"", Text(texts::kBurnComplete)},
        {"HOLIDAY_2024", Text(texts::kBurnComplete)},
        {"F\u00eate d'\u00e9t\u00e9",
         Joined(Text(texts::kBurnComplete), Text(texts::kLabelWritten) + " FETE_D_ETE")},
        {"A very long title of a summer holiday",
         Joined(Text(texts::kBurnComplete),
                Text(texts::kLabelWritten) + " A_VERY_LONG_TITLE_OF_A_SUMMER_HO")},
    };
    ASSERT_NO_FATAL_FAILURE(Start({BlankDvdR()}));
    for (const auto& c : cases) {
        // Names the failing title in gtest's output.
        SCOPED_TRACE(c.title);
        // Gives every round a fresh blank DVD-R script.
        Device()->SetScript(BlankDvdR());
        view_.messages.clear();
        options_.title = c.title;
        ASSERT_NO_FATAL_FAILURE(Burn());
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    }
}

TEST_F(BurnJobTest, StopWhileErasingEndsTheJobWithoutWriting) {
    ASSERT_NO_FATAL_FAILURE(Start({DvdRwWithData()}));
    // Called directly so the job is caught mid-erase, before any event is run.
    main_->Job().Burn();
    ASSERT_TRUE(main_->Job().Running());
    // While erasing, the Stop button is disabled; the stop is asked for through the job instead.
    ASSERT_FALSE(main_->Progress().CloseEnabled()) << "Stop is not offered while erasing";
    main_->Job().StopJob();
    ASSERT_NO_FATAL_FAILURE(RunLoop());
    // The erase had started the timer once before the stop.
    EXPECT_EQ(view_.timerStarts, 1);
    EXPECT_FALSE(main_->Job().Succeeded());
    EXPECT_FALSE(Contains(Device()->Calls(), "Write"));
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_FALSE(progress_.shown);
    EXPECT_FALSE(Device()->Locked());
}

TEST_F(BurnJobTest, RecorderOfTheLastSuccessfulBurnIsRemembered) {
    // Two blank recorders; the second has its own name and device path, which is what gets
    // remembered.
    DeviceScript first = BlankDvdR(), second = BlankDvdR();
    second.name = "Second recorder";
    second.driveLetter = "/dev/scripted1";
    ASSERT_NO_FATAL_FAILURE(Start({first, second}));
    // Reads the user settings where the job remembers the recorder.
    shell::TRegedit user(kBurnerKey);
    EXPECT_FALSE(main_->SelectRememberedRecorder()) << "nothing remembered yet";

    // A failed burn is not remembered.
    DeviceScript failing = second;
    failing.failWriteAtPercent = 50;
    Device(1)->SetScript(failing);
    options_.selected = 1;
    main_->SelectChosenRecorder();
    ASSERT_NO_FATAL_FAILURE(Burn());
    // The default "none" tells an absent value apart from an empty one, showing the failed burn
    // wrote nothing.
    EXPECT_EQ(user.ReadString(kLastRecorderValue, "none"), "none");

    Device(1)->SetScript(second);
    ASSERT_NO_FATAL_FAILURE(Burn());
    ASSERT_TRUE(main_->Job().Succeeded());
    // After success the device path of the recorder used is stored.
    EXPECT_EQ(user.ReadString(kLastRecorderValue, ""), "/dev/scripted1");

    options_.selected = 0;
    // Switches back to the first recorder so the remembered one must be restored by the call
    // below.
    main_->SelectChosenRecorder();
    EXPECT_TRUE(main_->SelectRememberedRecorder());
    // Restoring the remembered recorder also moves the selection in the options back to index 1.
    EXPECT_EQ(options_.selected, 1);
    EXPECT_EQ(main_->SelectedDevice(), Device(1));
}

} // namespace
} // namespace morvane::burner
