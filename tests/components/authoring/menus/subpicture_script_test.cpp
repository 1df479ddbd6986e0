/*
 * Tests SubpictureScript, which turns a PageData into the spumux XML script, and
 * WriteSubpictureScript, which stores that text as UTF-16LE. The tests check the exact text, how
 * buttons and picture paths appear in it, and escaping of paths. Utf16LeBytes is checked
 * separately with a table of UTF-8 inputs, some of them malformed, and the little-endian bytes
 * they must give.
 */
#include "components/authoring/menus/subpicture_script.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <iterator>
#include <string>

#include "components/authoring/script_text.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus {

using morvane::test::TempFolder;
namespace {

// Gives a page whose four picture paths lie under folder with page index 0, and with no buttons.
PageData PageWithPictures(const std::string& folder) {
    PageData page;
    page.background = folder + "/zem_dvd_menu_page_BackGround_0.png";
    page.image = folder + "/zem_dvd_menu_page_Image_0.png";
    page.select = folder + "/zem_dvd_menu_page_Select_0.png";
    page.action = folder + "/zem_dvd_menu_page_Action_0.png";
    return page;
}

ButtonData Button(int32_t x, int32_t y, int32_t w, int32_t h) {
    ButtonData b;
    b.startX = x, b.startY = y, b.width = w, b.height = h;
    return b;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SubpictureScript, WritesTheScriptByteForByteAsUtf16WithoutByteOrderMark) {
    morvane::test::TempFolder folder;
    PageData page = PageWithPictures("/t");
    // Each button line gives its corners: x1 = x + w and y1 = y + h, so 40 + 640 = 680 and 26 + 31
    // = 57.
    page.buttons = {Button(40, 26, 640, 31), Button(155, 426, 100, 26)};
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<subpictures>\n"
                                 "\t<stream>\n"
                                 "\t\t<spu start=\"00:00:00.0\" end=\"00:00:00.0\"\n"
                                 "\t\t\timage=\"/t/zem_dvd_menu_page_Image_0.png\"\n"
                                 "\t\t\thighlight=\"/t/zem_dvd_menu_page_Select_0.png\"\n"
                                 "\t\t\tselect=\"/t/zem_dvd_menu_page_Action_0.png\"\n"
                                 "\t\t\ttransparent=\"010101\" force=\"yes\"\n"
                                 "\t\t\tautoorder=\"rows\">\n"
                                 "\t\t<button x0=\"40\" y0=\"26\" x1=\"680\" y1=\"57\"/>\n"
                                 "\t\t<button x0=\"155\" y0=\"426\" x1=\"255\" y1=\"452\"/>\n"
                                 "\t\t</spu>\n"
                                 "\t</stream>\n"
                                 "</subpictures>\n";
    EXPECT_EQ(SubpictureScript(page), expected);

    const std::string path = folder.File("menu_0.mpg.xml");
    ASSERT_TRUE(WriteSubpictureScript(path, page));
    const std::string bytes = ReadBytes(path);
    // The file holds the same text as SubpictureScript, converted with Utf16LeBytes.
    EXPECT_EQ(bytes, Utf16LeBytes(std::string_view(expected)));
    // The first two code units are the text's own '<' and '?', so no byte order mark comes before
    // them.
    EXPECT_EQ(bytes.substr(0, 4), std::string("<\0?\0", 4));
}

TEST(SubpictureScript, PageWithoutButtonsHasNoButtonLine) {
    const std::string script = SubpictureScript(PageWithPictures("/t"));
    // With no buttons, the spu tag's closing line comes right after its opening one.
    EXPECT_NE(script.find("\t\t\tautoorder=\"rows\">\n\t\t</spu>\n"), std::string::npos);
    EXPECT_EQ(script.find("<button"), std::string::npos);
}

TEST(SubpictureScript, PathsAreEscapedSoTheyStayPlainValues) {
    // Every XML-special character in the folder is written as an entity, while non-ASCII letters
    // like ü stay as they are.
    const std::string script = SubpictureScript(PageWithPictures("/tmp/A&B \"q\" <x> 'y' ü"));
    EXPECT_NE(script.find("\t\t\timage=\"/tmp/A&amp;B &quot;q&quot; &lt;x&gt; &apos;y&apos; ü/"
                          "zem_dvd_menu_page_Image_0.png\"\n"),
              std::string::npos);
}

TEST(SubpictureScript, PictureThePageDoesNotHaveIsLeftOut) {
    PageData page;
    page.background = "/t/bg.png";
    page.buttons = {Button(1, 2, 3, 4)};
    const std::string script = SubpictureScript(page);
    // A page with only a background gets no image, highlight or select attribute; the BackGround
    // picture itself never appears in the script.
    EXPECT_NE(script.find("\t\t<spu start=\"00:00:00.0\" end=\"00:00:00.0\"\n"
                          "\t\t\ttransparent=\"010101\" force=\"yes\"\n"),
              std::string::npos);
}

TEST(SubpictureScript, ButtonEdgesDoNotOverflow) {
    PageData page;
    // The sums exceed 32 bits: 2147483647 + 2147483647 = 4294967294 and -2147483648 + -1 =
    // -2147483649, and the script must print them exactly.
    page.buttons = {Button(2147483647, -2147483647 - 1, 2147483647, -1)};
    EXPECT_NE(SubpictureScript(page).find("x0=\"2147483647\" y0=\"-2147483648\" x1=\"4294967294\" "
                                          "y1=\"-2147483649\""),
              std::string::npos);
}

struct Utf16Case {
    std::string utf8;
    std::string bytes;
};

// Prints only the input's length, so raw or malformed bytes never end up in test names or failure
// output.
std::ostream& operator<<(std::ostream& out, const Utf16Case& c) {
    return out << c.utf8.size() << " bytes of UTF-8";
}

class Utf16LeBytesCases : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16LeBytesCases, EncodesCodeUnitsLittleEndian) {
    EXPECT_EQ(Utf16LeBytes(std::string_view(GetParam().utf8)), GetParam().bytes);
}

// Malformed UTF-8 turns into the bytes FD FF for each rejected byte, and the valid bytes after it
// are still encoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16LeBytesCases,
    ::testing::Values(Utf16Case{"A<", std::string("A\0<\0", 4)},
                      Utf16Case{"\xC3\xBC", std::string("\xFC\0", 2)},                   // ü
                      Utf16Case{"\xE2\x82\xAC", std::string("\xAC\x20", 2)},             // €
                      Utf16Case{"\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)}, // U+1F600
                      Utf16Case{"\xFF"
                                "a",
                                std::string("\xFD\xFF"
                                            "a\0",
                                            4)}, // malformed
                      Utf16Case{"\xED\xA0\x80", std::string("\xFD\xFF\xFD\xFF\xFD\xFF", 6)}));

} // namespace
} // namespace morvane::authoring::menus
