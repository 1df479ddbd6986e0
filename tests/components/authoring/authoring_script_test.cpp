/*
 * Checks how AuthoringScriptText turns a ScriptProject into dvdauthor XML. The project holds the
 * output and temporary folders, the first-play kind and operand, the wide flag, menu pages of
 * buttons, and titles with their standard, chapter times and post command. One test compares a
 * whole script. The rest look for the relevant fragment with find, which keeps each test to one
 * rule. Further tests cover the UTF-16 bytes from AuthoringScriptBytes, the escaping of paths, and
 * the chapter time format from ChapterTimeText.
 */
#include "components/authoring/authoring_script.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/unicode/utf16.h"

namespace morvane::authoring {
namespace {

// The script is built as UTF-16, so it is converted here before it is compared with the UTF-8
// literals.
std::string Utf8(const std::u16string& text) {
    return unicode::Utf16ToUtf8(text);
}

// The arguments follow ScriptTitle's member order: standard, chapter times in seconds, post
// command, then its operand.
ScriptTitle Title(bool pal, std::vector<double> chapters, int32_t post, int32_t operand = 0) {
    return ScriptTitle{pal, std::move(chapters), post, operand};
}

TEST(AuthoringScript, WholeScriptWithMenusButtonsChaptersAndPostCommands) {
    ScriptProject p;
    p.outputFolder = "/out/My DVD";
    p.tempFolder = "/out/My DVD/Temp_DoNotDelete";
    p.firstPlayKind = kFirstPlayJumpToMenu;
    // Read against the expected buttons, the five values are a command, its target, a chapter, an
    // audio stream and a subtitle stream. Targets and chapters count from 0 and are written from
    // 1, so {1, 1, 0, 0, -1} becomes "audio=0; jump title 2 chapter 1;". A -1 leaves that
    // selection out. A stream selection comes before the command. An unknown command (9) keeps
    // only the selections. A page without buttons still gets its own pgc and menu file.
    p.pages = {
        {
            ScriptButton{1, 1, 0, 0, -1}, // audio 0, jump to title 2 chapter 1
            ScriptButton{},               // no command
            ScriptButton{2, 1, 7, -1, -1}, ScriptButton{3, 5, 5, -1, 2},
            ScriptButton{4, 0, 0, -1, -1},
            ScriptButton{9, 1, 1, 1, 0}, // unknown command: only the selections
        },
        {},
    };
    // Only the first title's standard reaches the video element, so the PAL second title does not
    // make the set "pal". A post of kPostJumpToTitle with operand 0 writes "jump title 1;". A post
    // value of 2 writes no post element. The fourth title's first chapter starts at 12 seconds,
    // not at 0.
    p.titles = {Title(false, {0.0, 600.5, 3600.25}, kPostJumpToTitle, 0),
                Title(true, {0.0}, kPostCallMenu), Title(false, {0.0}, kPostExit),
                Title(false, {12.0}, 2)};
    // With menu pages, both the first-play command and the TITLE key's entry jump to the titleset
    // menu.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<dvdauthor dest=\"/out/My DVD\">\n"
        "\t<vmgm>\n"
        "\t\t\t\t<fpc>jump titleset 1 menu;</fpc>\n"
        "\t\t<menus>\n"
        "\t\t\t<pgc entry=\"title\">\n"
        "\t\t\t\t<pre>jump titleset 1 menu;</pre>\n"
        "\t\t\t</pgc>\n"
        "\t\t</menus>\n"
        "\t</vmgm>\n"
        "\t<titleset>\n"
        "\t\t<menus>\n"
        "\t\t\t<pgc pause=\"inf\">\n"
        "\t\t\t\t<button> audio=0; jump title 2 chapter 1; </button>\n"
        "\t\t\t\t<button> </button>\n"
        "\t\t\t\t<button> jump menu 2; </button>\n"
        "\t\t\t\t<button> subtitle=2; resume; </button>\n"
        "\t\t\t\t<button> exit; </button>\n"
        "\t\t\t\t<button> audio=1; subtitle=0; </button>\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/menu_0.mpg\" />\n"
        "\t\t\t</pgc>\n"
        "\t\t\t<pgc pause=\"inf\">\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/menu_1.mpg\" />\n"
        "\t\t\t</pgc>\n"
        "\t\t</menus>\n"
        "\t\t<titles>\n"
        "\t\t\t<video format=\"ntsc\" />\n"
        "\t\t\t<pgc>\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/movie_0.mpg\" "
        "chapters=\"00:00:00.00,00:10:00.50,01:00:00.25\" />\n"
        "\t\t\t\t<post>jump title 1;</post>\n"
        "\t\t\t</pgc>\n"
        "\t\t\t<pgc>\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/movie_1.mpg\" chapters=\"00:00:00.00\" "
        "/>\n"
        "\t\t\t\t<post>call menu;</post>\n"
        "\t\t\t</pgc>\n"
        "\t\t\t<pgc>\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/movie_2.mpg\" chapters=\"00:00:00.00\" "
        "/>\n"
        "\t\t\t\t<post>exit;</post>\n"
        "\t\t\t</pgc>\n"
        "\t\t\t<pgc>\n"
        "\t\t\t\t<vob file=\"/out/My DVD/Temp_DoNotDelete/movie_3.mpg\" chapters=\"00:00:12.00\" "
        "/>\n"
        "\t\t\t</pgc>\n"
        "\t\t</titles>\n"
        "\t</titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(Utf8(AuthoringScriptText(p)), expected);
}

TEST(AuthoringScript, FirstPlayKindsAndTheDiscStandardOfTheFirstTitle) {
    struct Case {
        int32_t kind, operand;
        bool firstPal, secondPal;
        std::string head; // from <vmgm> to </vmgm>
        std::string format;
    };
    // Without menu pages the TITLE key restarts the first title.
    const std::string titleMenu = "\t\t<menus>\n\t\t\t<pgc entry=\"title\">\n"
                                  "\t\t\t\t<pre>jump title 1;</pre>\n"
                                  "\t\t\t</pgc>\n\t\t</menus>\n";
    // kFirstPlayJumpToTitle with operand 4 writes "jump title 5;". kFirstPlayNone and the unknown
    // kind 7 write no fpc line. The format follows firstPal alone, whatever secondPal is.
    const Case cases[] = {
        {kFirstPlayNone, 3, false, true, "\t<vmgm>\n" + titleMenu + "\t</vmgm>\n", "ntsc"},
        {kFirstPlayJumpToTitle, 0, true, false,
         "\t<vmgm>\n\t\t\t\t<fpc>jump title 1;</fpc>\n" + titleMenu + "\t</vmgm>\n", "pal"},
        {kFirstPlayJumpToTitle, 4, false, false,
         "\t<vmgm>\n\t\t\t\t<fpc>jump title 5;</fpc>\n" + titleMenu + "\t</vmgm>\n", "ntsc"},
        {kFirstPlayJumpToMenu, 0, true, true,
         "\t<vmgm>\n\t\t\t\t<fpc>jump titleset 1 menu;</fpc>\n" + titleMenu + "\t</vmgm>\n", "pal"},
        {7, 0, false, false, "\t<vmgm>\n" + titleMenu + "\t</vmgm>\n", "ntsc"},
    };
    for (const Case& c : cases) {
        ScriptProject p;
        p.outputFolder = "/o";
        p.tempFolder = "/t";
        p.firstPlayKind = c.kind;
        p.firstPlayOperand = c.operand;
        p.titles = {Title(c.firstPal, {0.0}, kPostExit), Title(c.secondPal, {0.0}, kPostExit)};
        std::string text = Utf8(AuthoringScriptText(p));
        EXPECT_NE(text.find("<dvdauthor dest=\"/o\">\n" + c.head +
                            "\t<titleset>\n"
                            "\t\t<menus>\n\t\t</menus>\n\t\t<titles>\n\t\t\t<video format=\"" +
                            c.format + "\" />\n\t\t\t<pgc>\n"),
                  std::string::npos)
            << text;
    }
}

// A 16:9 disc lets players show its titles and menus letterboxed only: the
// streams carry no pan-scan window. A 4:3 disc says nothing of it.
TEST(AuthoringScript, WideDiscsAreLetterboxOnly) {
    struct Case {
        bool wide;
        bool menus;
        std::string menusHead; // from <menus> of the titleset to its first <pgc>
        std::string video;     // the titles' video element
    };
    const std::string noPanScan = " widescreen=\"nopanscan\"";
    // A wide disc with pages gets a menu video element carrying nopanscan before the first menu
    // pgc. Without pages the menus block stays empty, even on a wide disc.
    const Case cases[] = {
        {true, true, "\t\t<menus>\n\t\t\t<video" + noPanScan + " />\n\t\t\t<pgc pause=",
         "\t\t\t<video format=\"pal\"" + noPanScan + " />\n"},
        {true, false, "\t\t<menus>\n\t\t</menus>\n",
         "\t\t\t<video format=\"pal\"" + noPanScan + " />\n"},
        {false, true, "\t\t<menus>\n\t\t\t<pgc pause=", "\t\t\t<video format=\"pal\" />\n"},
    };
    for (const Case& c : cases) {
        ScriptProject p;
        p.outputFolder = "/o";
        p.tempFolder = "/t";
        p.wide = c.wide;
        if (c.menus)
            p.pages = {{ScriptButton{1, 0, 0, -1, -1}}};
        p.titles = {Title(true, {0.0}, kPostExit)};
        const std::string text = Utf8(AuthoringScriptText(p));
        EXPECT_NE(text.find("\t<titleset>\n" + c.menusHead), std::string::npos) << text;
        EXPECT_NE(text.find("\t\t<titles>\n" + c.video), std::string::npos) << text;
        // This checks both directions: the attribute appears on every wide disc and nowhere on a
        // 4:3 disc.
        EXPECT_EQ(text.find("widescreen") != std::string::npos, c.wide) << text;
    }
}

// Each ASCII character becomes itself followed by a zero byte. The last four bytes are the "r>" of
// the closing tag, so the script ends with no line feed and no terminator, and its length is even.
TEST(AuthoringScript, BytesAreUtf16LittleEndianWithoutMarkOrTerminator) {
    ScriptProject p;
    p.outputFolder = "/out/Caf\xC3\xA9 \xF0\x9F\x8E\xAC"; // "Café 🎬"
    p.tempFolder = "/t";
    p.titles = {Title(false, {0.0}, kPostExit)};
    std::string bytes = AuthoringScriptBytes(p);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("<\0?\0", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("r\0>\0", 4)); // no line feed, no zero
    EXPECT_EQ(bytes.size() % 2, 0u);
    // é is one code unit, the clapper board a surrogate pair.
    EXPECT_NE(bytes.find(std::string("f\0\xE9\0 \0\x3C\xD8\xAC\xDF\"\0", 12)), std::string::npos);
    // The UTF-8 byte order mark is searched for after conversion, so the text must not begin with
    // U+FEFF.
    EXPECT_EQ(Utf8(AuthoringScriptText(p)).find("\xEF\xBB\xBF"), std::string::npos);
}

// The temporary folder feeds the paths of both menu and movie vob files, so both are checked for
// escaping, as well as the dest attribute.
TEST(AuthoringScript, CharactersXmlReservesAreEscapedInPaths) {
    ScriptProject p;
    p.outputFolder = "/out/Tom & \"Jerry\" <1>";
    p.tempFolder = "/out/a&b";
    p.pages = {{}};
    p.titles = {Title(false, {0.0}, kPostExit)};
    std::string text = Utf8(AuthoringScriptText(p));
    EXPECT_NE(text.find("<dvdauthor dest=\"/out/Tom &amp; &quot;Jerry&quot; &lt;1&gt;\">\n"),
              std::string::npos);
    EXPECT_NE(text.find("<vob file=\"/out/a&amp;b/menu_0.mpg\" />"), std::string::npos);
    EXPECT_NE(text.find("<vob file=\"/out/a&amp;b/movie_0.mpg\" chapters="), std::string::npos);
}

// An XML reader turns a raw line feed, carriage return or tab in an attribute
// into a blank; as character references they arrive as themselves.
TEST(AuthoringScript, LineBreaksAndTabsInPathsAreCharacterReferences) {
    // Line feed, carriage return and tab become &#10;, &#13; and &#9; in the dest attribute and in
    // the vob file paths alike.
    ScriptProject p;
    p.outputFolder = "/out/two\nlines\rand\ttab";
    p.tempFolder = "/t\tmp";
    p.titles = {Title(false, {0.0}, kPostExit)};
    std::string text = Utf8(AuthoringScriptText(p));
    EXPECT_NE(text.find("<dvdauthor dest=\"/out/two&#10;lines&#13;and&#9;tab\">\n"),
              std::string::npos);
    EXPECT_NE(text.find("<vob file=\"/t&#9;mp/movie_0.mpg\" chapters="), std::string::npos);
}

// Hours, minutes, seconds and hundredths, with the hundredths cut rather than rounded. For
// example, 3725.678 s is 1 h 2 min 5.678 s and gives "01:02:05.67". 59.999 gives "00:00:59.99",
// where rounding would have carried over into the minute. Hours grow past two digits, so 360000 s
// gives "100".
TEST(AuthoringScript, ChapterTimes) {
    struct Case {
        double t;
        const char* text;
    };
    const Case cases[] = {{0.0, "00:00:00.00"},     {600.5, "00:10:00.50"},
                          {3600.25, "01:00:00.25"}, {3725.678, "01:02:05.67"},
                          {59.999, "00:00:59.99"},  {360000.0, "100:00:00.00"},
                          {-5.0, "00:00:-5.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(ChapterTimeText(c.t), c.text) << c.t;
}

} // namespace
} // namespace morvane::authoring
