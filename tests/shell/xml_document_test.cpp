#include "shell/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace morvane::shell {
namespace {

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
