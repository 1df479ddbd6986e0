#include <gtest/gtest.h>

#include <string>

#include "converter/load_presets.h"
#include "converter/profile_binding.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

using morvane::test::TempFolder;
namespace {

std::string Profile(const std::string& name, const std::string& frameRate = "2997",
                    const std::string& width = "720") {
    return "<Profile><Name>" + name +
           "</Name><Description>d</Description><Comment>c</Comment><VideoType>MPEG-2</VideoType>"
           "<FrameWidth>" +
           width + "</FrameWidth><FrameHeight>480</FrameHeight><FrameRate>" + frameRate +
           "</FrameRate><VideoBitrate>6000000</VideoBitrate><AudioFormat>192000</AudioFormat>"
           "<AudioChannels>2</AudioChannels><AudioFrequency>48000</AudioFrequency></Profile>\n";
}

std::string ProfileSet(const std::string& profiles) {
    return "<?xml version=\"1.0\"?>\n<ProfileSet ver=\"1\">\n" + profiles + "</ProfileSet>\n";
}

class PresetsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    PresetList list;
};

TEST_F(PresetsTest, ShippedFileHoldsDvdPresets) {
    const std::string path = std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
    PresetLoadResult result = LoadPresets(list, path, 1);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_GE(list.Count(), 4);
    bool ntsc = false, pal = false;
    for (int i = 0; i < list.Count(); ++i) {
        const TPreset& p = list.At(i).preset;
        SCOPED_TRACE(list.At(i).name);
        EXPECT_FALSE(list.At(i).name.empty());
        const bool isPal = p.frameRate == 25.0;
        EXPECT_TRUE(isPal || p.frameRate == 29.97);
        EXPECT_EQ(p.frameHeight, isPal ? 576 : 480);
        EXPECT_TRUE(p.frameWidth == 720 || p.frameWidth == 704 || p.frameWidth == 352);
        // Bits per second, within what a DVD player reads (10.08 Mbit/s in all).
        EXPECT_GE(p.videoBitrate, 1000000);
        EXPECT_LE(p.videoBitrate + p.audioBitrate, 9800000);
        EXPECT_GE(p.audioBitrate, 64000);
        EXPECT_EQ(p.audioSampleRate, 48000);
        EXPECT_EQ(p.audioChannels, 2);
        (isPal ? pal : ntsc) = true;
    }
    EXPECT_TRUE(ntsc);
    EXPECT_TRUE(pal);
    EXPECT_EQ(list.SelectedIndex(), 1);
}

struct IndexCase {
    int profiles;
    int stored;
    int selected;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.profiles << " profiles, stored " << c.stored;
}

class PresetIndexTest : public PresetsTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(PresetIndexTest, StoredIndexIsClampedToTheFirst) {
    std::string profiles;
    for (int i = 0; i < GetParam().profiles; ++i)
        profiles += Profile("P" + std::to_string(i));
    const std::string path = folder.Write("DVDProfile.xml", ProfileSet(profiles));
    ASSERT_TRUE(LoadPresets(list, path, GetParam().stored).ok);
    EXPECT_EQ(list.Count(), GetParam().profiles);
    EXPECT_EQ(list.SelectedIndex(), GetParam().selected);
    EXPECT_EQ(list.Selected() != nullptr, GetParam().selected >= 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetIndexTest,
                         ::testing::Values(IndexCase{1, 1, 0}, // stored 1, one profile
                                           IndexCase{3, 1, 1}, // first-run default
                                           IndexCase{3, 7, 0}, // beyond the list
                                           IndexCase{3, -1, 0}, IndexCase{3, 2, 2},
                                           IndexCase{0, 1, -1})); // empty set: nothing selected

TEST_F(PresetsTest, FrameRate2997AloneIsMapped) {
    const std::string path =
        folder.Write("p.xml", ProfileSet(Profile("a", "2997") + Profile("b", "25") +
                                         Profile("c", "2398") + Profile("d", " 30\n")));
    ASSERT_TRUE(LoadPresets(list, path, 0).ok);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.At(0).preset.frameRate, 29.97);
    EXPECT_EQ(list.At(1).preset.frameRate, 25.0);
    EXPECT_EQ(list.At(2).preset.frameRate, 2398.0);
    EXPECT_EQ(list.At(3).preset.frameRate, 30.0);
}

TEST_F(PresetsTest, FieldsComeFromTheirElements) {
    const std::string path = folder.Write(
        "p.xml", ProfileSet("<Profile><Name>X &amp; Y</Name><FrameWidth>704</FrameWidth>"
                            "<FrameHeight>576</FrameHeight><FrameRate>25</FrameRate>"
                            "<VideoBitrate>5000000</VideoBitrate><AudioFormat>224000</AudioFormat>"
                            "<AudioChannels>1</AudioChannels><AudioFrequency>44100</AudioFrequency>"
                            "</Profile>"));
    ASSERT_TRUE(LoadPresets(list, path, 0).ok);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).name, "X & Y"); // text elements may be absent (Description ...)
    const TPreset& p = list.At(0).preset;
    EXPECT_EQ(p.frameWidth, 704);
    EXPECT_EQ(p.frameHeight, 576);
    EXPECT_EQ(p.videoBitrate, 5000000);
    EXPECT_EQ(p.audioBitrate, 224000);
    EXPECT_EQ(p.audioChannels, 1);
    EXPECT_EQ(p.audioSampleRate, 44100);
}

TEST_F(PresetsTest, SameNameGivesTwoItems) {
    const std::string path = folder.Write("p.xml", ProfileSet(Profile("Same") + Profile("Same")));
    ASSERT_TRUE(LoadPresets(list, path, 1).ok);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SelectedIndex(), 1);
}

TEST_F(PresetsTest, MissingFileIsReportedAndLeavesTheListEmpty) {
    list.Append("old", {});
    PresetLoadResult result = LoadPresets(list, folder / "none.xml", 1);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("none.xml"), std::string::npos) << result.error;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST_F(PresetsTest, MalformedXmlNamesFileAndLine) {
    const std::string path = folder.Write(
        "bad.xml", "<?xml version=\"1.0\"?>\n<ProfileSet>\n<Profile>\n</ProfileSet>\n");
    PresetLoadResult result = LoadPresets(list, path, 1);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path + ":4:"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("not well-formed"), std::string::npos) << result.error;
    EXPECT_EQ(list.Count(), 0);
}

struct BadValueCase {
    std::string frameWidthElement;
    std::string expected;
};

void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << c.expected;
}

class PresetBadValueTest : public PresetsTest,
                           public ::testing::WithParamInterface<BadValueCase> {};

// The faulty third profile is named; the two before it stay usable.
TEST_P(PresetBadValueTest, KeepsThePresetsReadBefore) {
    std::string bad = Profile("Third");
    const std::string good = "<FrameWidth>720</FrameWidth>";
    bad.replace(bad.find(good), good.size(), GetParam().frameWidthElement);
    const std::string path = folder.Write(
        "p.xml", ProfileSet(Profile("First") + Profile("Second") + bad + Profile("Fourth")));
    PresetLoadResult result = LoadPresets(list, path, 7);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path + ":5:"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("profile 3 (\"Third\")"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1).name, "Second");
    EXPECT_EQ(list.SelectedIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetBadValueTest,
    ::testing::Values(BadValueCase{"", "\"FrameWidth\" is missing"},
                      BadValueCase{"<FrameWidth></FrameWidth>", "\"FrameWidth\" is empty"},
                      BadValueCase{"<FrameWidth>72O</FrameWidth>", "\"72O\" is not a whole number"},
                      BadValueCase{"<FrameWidth>4294967296</FrameWidth>", "not a whole number"}));

TEST_F(PresetsTest, WrongRootElementIsAnError) {
    const std::string path = folder.Write("p.xml", "<Presets>" + Profile("a") + "</Presets>");
    PresetLoadResult result = LoadPresets(list, path, 0);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("ProfileSet"), std::string::npos) << result.error;
    EXPECT_EQ(list.Count(), 0);
}

TEST(ProfileBindingTest, WrittenValuesReadBack) {
    XmlDocument document = XmlDocument::New("ProfileSet");
    TXMLProfileSetType set = GetProfileSet(document);
    set.SetVer(3);
    TXMLProfileType second = set.Add();
    second.SetName("B <&>");
    second.SetFrameRate(25);
    TXMLProfileType first = set.Insert(0);
    first.SetName("A");
    first.SetFrameWidth(352);

    XmlError error;
    std::optional<XmlDocument> reread = XmlDocument::Parse(document.ToString(), "mem", &error);
    ASSERT_TRUE(reread) << error.Describe();
    TXMLProfileSetType again = GetProfileSet(*reread);
    EXPECT_EQ(again.Ver(), 3);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Item(0).Name(), "A");
    EXPECT_EQ(again.Item(0).FrameWidth(), 352);
    EXPECT_EQ(again.Item(1).Name(), "B <&>");
    EXPECT_EQ(again.Item(1).FrameRate(), 25);
    EXPECT_EQ(again.Item(1).Description(), "");
    EXPECT_THROW(again.Item(1).FrameWidth(), ProfileValueError);
}

TEST(ProfileBindingTest, WholeNumbers) {
    EXPECT_EQ(ParseWholeNumber("720"), 720);
    EXPECT_EQ(ParseWholeNumber(" -5\n"), -5);
    EXPECT_EQ(ParseWholeNumber("+7"), 7);
    EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
    EXPECT_FALSE(ParseWholeNumber("2147483648"));
    EXPECT_FALSE(ParseWholeNumber(""));
    EXPECT_FALSE(ParseWholeNumber("12 3"));
    EXPECT_FALSE(ParseWholeNumber("1.5"));
    EXPECT_FALSE(ParseWholeNumber("0x10"));
}

} // namespace
} // namespace morvane::converter
