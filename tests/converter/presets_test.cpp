/*
 * Tests loading DVD presets from ProfileSet XML into a PresetList. Each test writes a file into a
 * temporary folder, or uses the shipped one, and calls LoadPresets with a stored selection index.
 * It then checks the count, the selection and the preset fields, or on failure an error naming
 * file, line and cause. Profile() and ProfileSet() build the XML text, and the parameterized
 * suites swap single elements to reach each validation rule. Further tests cover the list's
 * listener calls, the binding's write-and-reread round trip and the whole-number parser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "converter/load_presets.h"
#include "converter/profile_binding.h"
#include "tests/support/temp_folder.h"

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

using morvane::test::TempFolder;
namespace {

// Builds one Profile element on a single line ending in a newline, so each profile in a ProfileSet
// sits on a line of its own. Every value is valid for a DVD until a caller edits the text.
std::string Profile(const std::string& name, const std::string& frameRate = "2997",
                    const std::string& width = "720") {
    // The height follows the rate text: "25" or " 25\n" gives 576, while "2997" or "2398" gives
    // 480, so size and rate stay a matching pair.
    const std::string height = frameRate.find("25") != std::string::npos ? "576" : "480";
    return "<Profile><Name>" + name +
           "</Name><Description>d</Description><Comment>c</Comment><VideoType>MPEG-2</VideoType>"
           "<FrameWidth>" +
           width + "</FrameWidth><FrameHeight>" + height + "</FrameHeight><FrameRate>" + frameRate +
           "</FrameRate><VideoBitrate>6000000</VideoBitrate><AudioFormat>192000</AudioFormat>"
           "<AudioChannels>2</AudioChannels><AudioFrequency>48000</AudioFrequency></Profile>\n";
}

std::string ProfileSet(const std::string& profiles) {
    return "<?xml version=\"1.0\"?>\n<ProfileSet ver=\"1\">\n" + profiles + "</ProfileSet>\n";
}

// Each test gets a fresh temporary folder and an empty list; folder.Write returns the written
// file's path.
class PresetsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    PresetList list;
};

TEST_F(PresetsTest, ShippedFileHoldsDvdPresets) {
    // Reads the data file from the source tree, so a change to that file can fail this test.
    const std::string path = std::string(MORVANE_SOURCE_DIR) + "/converter/data/DVDProfile.xml";
    // Stored index 1 must survive as the selection, since the file holds at least four presets.
    PresetLoadResult result = LoadPresets(list, path, 1);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_GE(list.Count(), 4);
    bool ntsc = false, pal = false;
    for (int i = 0; i < list.Count(); ++i) {
        const TPreset& p = list.At(i).preset;
        SCOPED_TRACE(list.At(i).name);
        EXPECT_FALSE(list.At(i).name.empty());
        // Exact double comparison holds because the loader turns 2997 into 29.97 and passes 25
        // through as 25.0, as the frame-rate test shows.
        const bool isPal = p.frameRate == 25.0;
        EXPECT_TRUE(isPal || p.frameRate == 29.97);
        EXPECT_EQ(p.frameHeight, isPal ? 576 : 480);
        EXPECT_TRUE(p.frameWidth == 720 || p.frameWidth == 704 || p.frameWidth == 352);
        // Bits per second, within what a DVD player reads (10.08 Mbit/s in all).
        EXPECT_GE(p.videoBitrate, 1000000);
        // A profile over this combined sum is refused by the loader, as the range cases show.
        EXPECT_LE(p.videoBitrate + p.audioBitrate, 9800000);
        EXPECT_GE(p.audioBitrate, 64000);
        EXPECT_EQ(p.audioSampleRate, 48000);
        EXPECT_EQ(p.audioChannels, 2);
        (isPal ? pal : ntsc) = true;
    }
    // The shipped file must offer both the 25 and the 29.97 frames-per-second families.
    EXPECT_TRUE(ntsc);
    EXPECT_TRUE(pal);
    EXPECT_EQ(list.SelectedIndex(), 1);
}

// profiles: how many profiles the file holds; stored: the index passed to LoadPresets; selected:
// the index expected afterwards, -1 for none.
struct IndexCase {
    int profiles;
    int stored;
    int selected;
};

// Gives gtest a readable name for each case in failure output instead of a byte dump.
void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.profiles << " profiles, stored " << c.stored;
}

class PresetIndexTest : public PresetsTest, public ::testing::WithParamInterface<IndexCase> {};

// A stored index outside 0..Count()-1 falls back to 0, as 7 or -1 with three profiles do. An index
// in range such as 2 is kept. With no profiles nothing is selected and Selected() is null.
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

// Only the profile value 2997 becomes 29.97. Every other value, even 2398, comes back unchanged as
// a double, so later range checks see 2398.0 frames per second.
TEST(PresetFrameRateTest, Only2997IsMapped) {
    EXPECT_EQ(FrameRateFromProfile(2997), 29.97);
    EXPECT_EQ(FrameRateFromProfile(25), 25.0);
    EXPECT_EQ(FrameRateFromProfile(2398), 2398.0);
    EXPECT_EQ(FrameRateFromProfile(30), 30.0);
}

TEST_F(PresetsTest, FrameRatesOfTheFile) {
    // The third rate carries surrounding whitespace and must still read as 25.
    const std::string path = folder.Write(
        "p.xml", ProfileSet(Profile("a", "2997") + Profile("b", "25") + Profile("c", " 25\n")));
    ASSERT_TRUE(LoadPresets(list, path, 0).ok);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).preset.frameRate, 29.97);
    EXPECT_EQ(list.At(1).preset.frameRate, 25.0);
    EXPECT_EQ(list.At(2).preset.frameRate, 25.0);
}

TEST_F(PresetsTest, FieldsComeFromTheirElements) {
    // A profile without Description, Comment or VideoType, with &amp; in the name, which must
    // decode to a plain ampersand.
    const std::string path = folder.Write(
        "p.xml", ProfileSet("<Profile><Name>X &amp; Y</Name><FrameWidth>704</FrameWidth>"
                            "<FrameHeight>576</FrameHeight><FrameRate>25</FrameRate>"
                            "<VideoBitrate>5000000</VideoBitrate><AudioFormat>224000</AudioFormat>"
                            "<AudioChannels>1</AudioChannels><AudioFrequency>48000</AudioFrequency>"
                            "</Profile>"));
    ASSERT_TRUE(LoadPresets(list, path, 0).ok);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).name, "X & Y"); // text elements may be absent (Description ...)
    const TPreset& p = list.At(0).preset;
    EXPECT_EQ(p.frameWidth, 704);
    EXPECT_EQ(p.frameHeight, 576);
    EXPECT_EQ(p.videoBitrate, 5000000);
    // AudioFormat holds the audio bitrate in bits per second, not a format code.
    EXPECT_EQ(p.audioBitrate, 224000);
    EXPECT_EQ(p.audioChannels, 1);
    EXPECT_EQ(p.audioSampleRate, 48000);
}

TEST_F(PresetsTest, SameNameGivesTwoItems) {
    // Duplicate names are not merged; both entries stay, so stored index 1 remains in range and is
    // kept.
    const std::string path = folder.Write("p.xml", ProfileSet(Profile("Same") + Profile("Same")));
    ASSERT_TRUE(LoadPresets(list, path, 1).ok);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.SelectedIndex(), 1);
}

TEST_F(PresetsTest, MissingFileIsReportedAndLeavesTheListEmpty) {
    // A preset present before loading must be gone after the failure: a failed load empties the
    // list and clears the selection.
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
    // Swaps the valid FrameWidth element of the third profile for the case's text; an empty
    // replacement removes the element altogether.
    bad.replace(bad.find(good), good.size(), GetParam().frameWidthElement);
    const std::string path = folder.Write(
        "p.xml", ProfileSet(Profile("First") + Profile("Second") + bad + Profile("Fourth")));
    // Stored index 7 lies beyond the two presets kept, so the selection falls back to 0.
    PresetLoadResult result = LoadPresets(list, path, 7);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path + ":5:"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("profile 3 (\"Third\")"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1).name, "Second");
    EXPECT_EQ(list.SelectedIndex(), 0);
}

// 4294967296 lies outside the range of int, so it counts as not a whole number, just like 72O with
// a letter O.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetBadValueTest,
    ::testing::Values(BadValueCase{"", "\"FrameWidth\" is missing"},
                      BadValueCase{"<FrameWidth></FrameWidth>", "\"FrameWidth\" is empty"},
                      BadValueCase{"<FrameWidth>72O</FrameWidth>", "\"72O\" is not a whole number"},
                      BadValueCase{"<FrameWidth>4294967296</FrameWidth>", "not a whole number"}));

// Values no DVD can hold are refused like malformed ones: file, line (of
// the element) and cause; the presets before the faulty one stay.
struct RangeCase {
    // The tag whose text is replaced; value is its new text and cause a fragment the error must
    // contain.
    std::string element; // as in Profile()
    std::string value;
    std::string cause;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.element << "=" << c.value;
}

class PresetRangeTest : public PresetsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PresetRangeTest, NonsenseIsRefused) {
    std::string bad = Profile("Odd");
    const std::string open = "<" + GetParam().element + ">";
    const size_t at = bad.find(open) + open.size();
    // Replaces all the text between the opening tag and the next '<', whatever its length, with
    // the case's value.
    bad.replace(at, bad.find('<', at) - at, GetParam().value);
    // Each element on a line of its own, so the line names the element.
    std::string lines;
    for (char c : bad) {
        // Breaks the text after each '>' that is directly followed by '<', putting every element
        // on a line of its own.
        if (c == '<' && !lines.empty() && lines.back() == '>')
            lines += '\n';
        lines += c;
    }
    const std::string path = folder.Write("p.xml", ProfileSet(Profile("Good") + lines));
    PresetLoadResult result = LoadPresets(list, path, 1);
    EXPECT_FALSE(result.ok);
    // Rebuilds the same text to find the bad element; searching from the Odd profile's Name skips
    // the Good profile's identical tag.
    const std::string text = ProfileSet(Profile("Good") + lines);
    const size_t offset = text.find(open, text.find("<Name>Odd"));
    // The expected line is 1 plus the number of newlines before that element's opening tag.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
    EXPECT_NE(result.error.find(path + ":" + std::to_string(line) + ":"), std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find("profile 2 (\"Odd\")"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().cause), std::string::npos) << result.error;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).name, "Good");
}

// Against the defaults of 720x480 at 29.97, a width of -720 or 640, or a height of 576, is
// reported as the resulting size. 2398 arrives as 2398.000000 frames per second. 9700000 video
// plus the default 192000 audio gives 9892000, which is over the combined limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetRangeTest,
    ::testing::Values(RangeCase{"FrameWidth", "-720", "-720x480"},
                      RangeCase{"FrameWidth", "640", "640x480"},
                      RangeCase{"FrameHeight", "576", "720x576"}, // PAL height at NTSC rate
                      RangeCase{"FrameWidth", "1073742176", "widescreen picture at 352"},
                      RangeCase{"FrameRate", "0", "0.000000 frames per second"},
                      RangeCase{"FrameRate", "2398", "2398.000000 frames per second"},
                      RangeCase{"VideoBitrate", "800000000", "VideoBitrate 800000000"},
                      RangeCase{"VideoBitrate", "6000", "VideoBitrate 6000"},
                      RangeCase{"VideoBitrate", "9700000", "together (9892000"},
                      RangeCase{"AudioFormat", "0", "AudioFormat (the audio bitrate) 0"},
                      RangeCase{"AudioChannels", "0", "AudioChannels 0"},
                      RangeCase{"AudioChannels", "7", "AudioChannels 7"},
                      RangeCase{"AudioFrequency", "44100", "AudioFrequency 44100"}));

// Values at the edges of the rules load: a width of 720 with bit 30 set, as the later check spells
// out, and 352x288 at 25.
TEST_F(PresetsTest, LegalEdgesAreKept) {
    std::string widescreen = Profile("Wide");
    // Replaces exactly the 15 characters "<FrameWidth>720" and keeps the closing tag.
    widescreen.replace(widescreen.find("<FrameWidth>720"), 15, "<FrameWidth>1073742544");
    std::string cif = Profile("CIF", "25", "352");
    // The first "576" in this PAL profile is the frame height, which becomes 288.
    cif.replace(cif.find("576"), 3, "288");
    const std::string path = folder.Write("p.xml", ProfileSet(widescreen + cif));
    PresetLoadResult result = LoadPresets(list, path, 0);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).preset.frameWidth, 720 | (1 << 30));
    EXPECT_EQ(list.At(1).preset.frameHeight, 288);
}

// A document type (the way to define entities that expand) is refused
// before anything is expanded, and so is a file beyond the presets' bound.
TEST_F(PresetsTest, EntitiesAndHugeFilesAreRefused) {
    // Each &b; would expand to ten &a;, that is 100 characters. The refusal must come from the
    // document type itself, with the error naming the file and nothing loaded.
    const std::string entities = folder.Write(
        "entities.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE ProfileSet [<!ENTITY a \"aaaaaaaaaa\">"
                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<ProfileSet>" +
                            Profile("&b;&b;&b;") + "</ProfileSet>\n");
    PresetLoadResult result = LoadPresets(list, entities, 0);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(entities), std::string::npos) << result.error;
    EXPECT_EQ(list.Count(), 0);

    std::string many;
    // Appends whole profiles until the text is larger than kMaxPresetFileBytes, so the written
    // file is just past the bound.
    while (many.size() <= kMaxPresetFileBytes)
        many += Profile("P");
    const std::string huge = folder.Write("huge.xml", ProfileSet(many));
    result = LoadPresets(list, huge, 0);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(huge), std::string::npos) << result.error;
    EXPECT_EQ(list.Count(), 0);
}

// A presets file whose ProfileSet carries 60,000 attributes is refused at
// once with its file, line and cause, and the list stays empty.
TEST_F(PresetsTest, AnElementCrowdedWithAttributesIsRefused) {
    std::string attributes;
    for (int i = 0; i < 60000; ++i)
        attributes += " a" + std::to_string(i) + "=\"1\"";
    const std::string crowded =
        folder.Write("crowded.xml", "<?xml version=\"1.0\"?>\n<ProfileSet ver=\"1\"" + attributes +
                                        ">\n" + Profile("P") + "</ProfileSet>\n");
    PresetLoadResult result = LoadPresets(list, crowded, 0);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, crowded + ":2: an element has more than 256 attributes");
    EXPECT_EQ(list.Count(), 0);
}

// Loading takes time in proportion to the number of presets: 190,000
// presets load whole. The times are printed (no assertion on them).
TEST(PresetScaleTest, ManyPresetsLoadInLinearTime) {
    // Parsing stays outside the timed span. Only LoadPresets on an already parsed document is
    // timed, through the overload that takes a document and a name used in messages.
    auto document = [](int count) {
        std::string text = "<ProfileSet>";
        // Pre-sizes the string so that appending up to 190000 profiles avoids repeated growth.
        text.reserve(static_cast<size_t>(count) * 320 + 32);
        for (int i = 0; i < count; ++i)
            text += Profile("P" + std::to_string(i));
        text += "</ProfileSet>";
        XmlError error;
        std::optional<XmlDocument> parsed = XmlDocument::Parse(text, "many.xml", &error);
        EXPECT_TRUE(parsed) << error.Describe();
        return parsed;
    };
    double seconds[2] = {0, 0};
    const int counts[2] = {19000, 190000};
    for (int i = 0; i < 2; ++i) {
        std::optional<XmlDocument> parsed = document(counts[i]);
        ASSERT_TRUE(parsed);
        PresetList many;
        const auto start = std::chrono::steady_clock::now();
        PresetLoadResult result = LoadPresets(many, *parsed, "many.xml", 1);
        seconds[i] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(many.Count(), counts[i]);
        // Checking the last name also confirms that the presets keep their file order.
        EXPECT_EQ(many.At(counts[i] - 1).name, "P" + std::to_string(counts[i] - 1));
    }
    // A ratio near 10 means linear time. It is only printed, and the guard avoids dividing by zero
    // when the smaller run measures no time.
    std::printf("presets loaded: %d in %.3f s, %d in %.3f s (ratio %.1f for 10 times as many)\n",
                counts[0], seconds[0], counts[1], seconds[1],
                seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0);
}

// Every change of the list reaches its listener.
TEST(PresetListTest, ListenerHearsEveryChange) {
    struct Recorder : PresetListListener {
        std::vector<std::string> calls;
        void PresetsAboutToBeReset() override { calls.push_back("reset?"); }
        void PresetsReset() override { calls.push_back("reset"); }
        void PresetAboutToBeAppended(int i) override {
            calls.push_back("append? " + std::to_string(i));
        }
        void PresetAppended(int i) override { calls.push_back("append " + std::to_string(i)); }
        void PresetSelectionChanged(int i) override {
            calls.push_back("select " + std::to_string(i));
        }
    } recorder;
    PresetList list;
    list.SetListener(&recorder);
    // Expected trace: Assign gives reset?, reset and select 1. Append gives append? 2 and append 2
    // with no selection call. Select(2) gives select 2 and its repeat nothing. Select(9) is out of
    // range and gives select -1. Clear gives reset?, reset and select -1.
    list.Assign({{"a", {}}, {"b", {}}}, 1);
    list.Append("c", {});
    list.Select(2);
    list.Select(2); // no change, no call
    list.Select(9);
    list.Clear();
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"reset?", "reset", "select 1", "append? 2", "append 2",
                                        "select 2", "select -1", "reset?", "reset", "select -1"}));
}

TEST_F(PresetsTest, WrongRootElementIsAnError) {
    // A well-formed document whose root is not ProfileSet fails, and the error names the expected
    // root.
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
    // Add appends; Insert(0) later puts a profile before it, so on rereading A is item 0 and B
    // item 1.
    TXMLProfileType second = set.Add();
    // Markup characters in a name must be escaped when written and restored on reading.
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
    // An absent text element reads as empty, but an absent numeric element throws
    // ProfileValueError.
    EXPECT_EQ(again.Item(1).Description(), "");
    EXPECT_THROW(again.Item(1).FrameWidth(), ProfileValueError);
}

TEST(ProfileBindingTest, WholeNumbers) {
    // Surrounding whitespace and a sign are accepted. Anything outside int range is rejected
    // (2147483648 is one past the maximum), and so are inner spaces, fractions and hexadecimal.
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
