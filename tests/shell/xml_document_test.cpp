#include "shell/xml_document.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace morvane::shell {
namespace {

// COUNT empty attributes, ` Abc=""`: a letter and two letters or digits.
std::string Attributes(size_t count) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    text.reserve(count * 7);
    for (size_t i = 0; i < count; ++i) {
        text += ' ';
        text += kLetters[i / (62 * 62) % 52];
        text += kLetters[i / 62 % 62];
        text += kLetters[i % 62];
        text += "=\"\"";
    }
    return text;
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct AttributeCase {
    const char* name;
    std::string text;
    int refusedAtLine; // 0: the document loads
};

void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << c.name;
}

class AttributeBound : public ::testing::TestWithParam<AttributeCase> {};

// An element with more attributes than any of our files has is refused
// before the parser meets it (it compares each attribute with every one
// before it); '=' outside start tags is no attribute.
TEST_P(AttributeBound, AreBoundedPerElement) {
    const AttributeCase& c = GetParam();
    XmlError error;
    const std::optional<XmlDocument> document = XmlDocument::Parse(c.text, "a.xml", &error);
    if (c.refusedAtLine == 0) {
        ASSERT_TRUE(document) << error.Describe();
        return;
    }
    EXPECT_FALSE(document);
    EXPECT_EQ(error.Describe(), "a.xml:" + std::to_string(c.refusedAtLine) +
                                    ": an element has more than 256 attributes");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttributeBound,
    ::testing::Values(
        // The update file of the report: one element, 147,000 attributes, 1 MB.
        AttributeCase{"OneMegabyteOfAttributes", "<ZEMUpdate" + Attributes(147000) + "/>", 1},
        AttributeCase{"AtTheBound", "<r" + Attributes(256) + "/>", 0},
        AttributeCase{"OneAboveTheBoundOnLineThree",
                      "<?xml version=\"1.0\"?>\n<r>\n  <e" + Attributes(257) + "/>\n</r>", 3},
        AttributeCase{"EqualSignsOutsideStartTags",
                      "<r a=\"" + Repeated("=", 1000) + "\" b='" + Repeated("=\"", 300) +
                          "'>\n<!--" + Repeated(" a=b", 1000) + " --><![CDATA[" +
                          Repeated("x=y ", 1000) + "]]><?pi" + Repeated(" a=b", 1000) + "?>" +
                          Repeated("t=u ", 1000) + "</r>",
                      0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlDocument, AStopRequestEndsALoad) {
    morvane::test::TempFolder folder;
    const std::string path = folder.Write("a.xml", "<r><a/></r>");
    std::atomic<bool> stop{true};
    XmlError error;
    EXPECT_FALSE(XmlDocument::Load(path, &error, XmlDocument::kDefaultMaxBytes, &stop));
    EXPECT_EQ(error.message, XmlDocument::kStoppedMessage);
    stop = false;
    EXPECT_TRUE(XmlDocument::Load(path, &error, XmlDocument::kDefaultMaxBytes, &stop));
}

// Requested while a parse runs (here: while parses of a large document
// follow one another), the stop ends the parse under way.
TEST(XmlDocument, AStopRequestDuringAParseEndsIt) {
    const std::string text = "<r>" + Repeated("<item a=\"1\">text</item>\n", 100000) + "</r>";
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    XmlError error;
    std::thread parser([&] {
        for (;;) {
            started = true;
            if (!XmlDocument::Parse(text, "big.xml", &error, &stop))
                return;
        }
    });
    while (!started)
        std::this_thread::yield();
    stop = true;
    parser.join();
    EXPECT_EQ(error.message, XmlDocument::kStoppedMessage);
}

TEST(XmlDocument, ADocumentTypeIsRefusedBeforeAnyEntityIsExpanded) {
    // Nine levels of ten references each: a billion "lol" if expanded.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += "&l" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<r>&l9;</r>\n";
    XmlError error;
    EXPECT_FALSE(XmlDocument::Parse(text, "bomb.xml", &error));
    EXPECT_EQ(error.file, "bomb.xml");
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("DTD"), std::string::npos) << error.message;

    // A plain external DTD reference is refused too.
    EXPECT_FALSE(XmlDocument::Parse("<!DOCTYPE r SYSTEM \"x.dtd\"><r/>", "ext.xml", &error));
}

TEST(XmlDocument, AFileLargerThanTheBoundIsRefusedUnread) {
    morvane::test::TempFolder folder;
    const std::string path = folder.Write("big.xml", "<r>" + std::string(5000, 'x') + "</r>");
    XmlError error;
    EXPECT_FALSE(XmlDocument::Load(path, &error, 4096));
    EXPECT_NE(error.message.find("larger than 4096 bytes"), std::string::npos) << error.message;
    EXPECT_TRUE(XmlDocument::Load(path, &error, 8192));
}

TEST(XmlDocument, MalformedTextNamesFileAndLine) {
    XmlError error;
    EXPECT_FALSE(XmlDocument::Parse("<r>\n<a></b>\n</r>", "bad.xml", &error));
    EXPECT_EQ(error.Describe().rfind("bad.xml:2: not well-formed XML", 0), 0u) << error.Describe();
}

} // namespace
} // namespace morvane::shell
