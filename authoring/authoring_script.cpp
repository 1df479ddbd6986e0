/*
 * Builds the authoring script that dvdauthor reads, as UTF-16 text, and fixes the file names it
 * refers to inside the temporary folder. The script has a video manager with an optional
 * first-play command and one title set. That title set holds one menu program chain per menu page,
 * each playing menu_<page>.mpg with its buttons. It then holds one title program chain per title,
 * each playing movie_<title>.mpg with its chapter times and an optional post command. The menu and
 * title videos must already exist under these names when dvdauthor runs the script.
 */
#include "authoring/authoring_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morvane::authoring {

std::string scriptPath(const std::string& tempFolder) {
    return tempFolder + "/zem_dvd_creater.xml";
}

// Pages and titles are counted from zero here. Page 0 gives "<temp>/menu_0.mpg", which is exactly
// the name the menus section below writes into its vob element.
std::string menuVideoPath(const std::string& tempFolder, size_t page) {
    return tempFolder + "/menu_" + std::to_string(page) + ".mpg";
}

std::string movieVideoPath(const std::string& tempFolder, size_t title) {
    return tempFolder + "/movie_" + std::to_string(title) + ".mpg";
}

// Formats hours:minutes:seconds.hundredths from the whole seconds. For example, 3725.5 gives whole
// 3725, so the hours are 3725 / 3600 = 1, the minutes are 125 / 60 = 2 and the seconds are 5, and
// the hundredths are 0.5 * 100 = 50. The result is "01:02:05.50".
std::string chapterTimeText(double seconds) {
    // Times far outside any disc (or not a number) must not overflow the
    // integer conversion; they are written as the nearest representable value.
    if (std::isnan(seconds))
        seconds = 0.0;
    seconds = std::clamp(seconds, -1e15, 1e15);
    long long whole = static_cast<long long>(seconds);
    // The hundredths are truncated, not rounded: 1.999 seconds gives "00:00:01.99".
    long long hundredths = static_cast<long long>((seconds - static_cast<double>(whole)) * 100);
    char text[96];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", whole / 3600, whole % 3600 / 60,
                  whole % 60, hundredths);
    return text;
}

namespace {

// Appends printf-formatted text (ASCII formats; string arguments UTF-8).
class ScriptText {
public:
    void add(std::string_view piece) { text_ += utf16FromUtf8(piece); }
    // A result longer than 255 bytes is cut to what the buffer holds. A formatting error or an
    // empty result adds nothing.
    template <typename... Args> void format(const char* format, Args... args) {
        char buffer[256];
        int n = std::snprintf(buffer, sizeof buffer, format, args...);
        if (n > 0)
            add(std::string_view(buffer,
                                 std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1)));
    }
    std::u16string take() { return std::move(text_); }

private:
    std::u16string text_;
};

} // namespace

std::u16string authoringScriptText(const ScriptProject& project) {
    ScriptText s;
    s.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    s.add("<dvdauthor dest=\"" + xmlEscape(project.outputFolder) + "\">\n");
    s.add("\t<vmgm>\n");
    // Operands are counted from zero and the script counts from one, hence the +1. Any other kind
    // writes no first-play command at all.
    if (project.firstPlayKind == kFirstPlayJumpToTitle)
        s.format("\t\t\t\t<fpc>jump title %d;</fpc>\n", project.firstPlayOperand + 1);
    else if (project.firstPlayKind == kFirstPlayJumpToMenu)
        s.format("\t\t\t\t<fpc>jump titleset %d menu;</fpc>\n", project.firstPlayOperand + 1);
    s.add("\t</vmgm>\n");
    s.add("\t<titleset>\n");
    s.add("\t\t<menus>\n");
    for (size_t page = 0; page < project.pages.size(); ++page) {
        s.add("\t\t\t<pgc pause=\"inf\">\n");
        for (const ScriptButton& b : project.pages[page]) {
            s.add("\t\t\t\t<button> ");
            if (b.audioTrack != -1)
                s.format("audio=%d; ", b.audioTrack);
            if (b.spTrack != -1)
                s.format("subtitle=%d; ", b.spTrack);
            // Kinds 1 to 4 choose the command. Any other value leaves the button with no command,
            // though its audio and subtitle settings are still written.
            switch (b.cmdType) {
            case 1:
                s.format("jump title %d chapter %d; ", b.cmdOp1 + 1, b.cmdOp2 + 1);
                break;
            case 2:
                s.format("jump menu %d; ", b.cmdOp1 + 1);
                break;
            case 3:
                s.add("resume; ");
                break;
            case 4:
                s.add("exit; ");
                break;
            default:
                break;
            }
            s.add("</button>\n");
        }
        s.add("\t\t\t\t<vob file=\"" + xmlEscape(menuVideoPath(project.tempFolder, page)) +
              "\" />\n");
        s.add("\t\t\t</pgc>\n");
    }
    s.add("\t\t</menus>\n");
    s.add("\t\t<titles>\n");
    // The whole disc takes the video standard of the first title. With no titles it is NTSC.
    bool pal = !project.titles.empty() && project.titles.front().isPal;
    s.format("\t\t\t<video format=\"%s\" />\n", pal ? "pal" : "ntsc");
    for (size_t title = 0; title < project.titles.size(); ++title) {
        const ScriptTitle& t = project.titles[title];
        s.add("\t\t\t<pgc>\n");
        s.add("\t\t\t\t<vob file=\"" + xmlEscape(movieVideoPath(project.tempFolder, title)) +
              "\" chapters=\"");
        // Chapter times are joined by commas. A title with no chapters gets an empty chapters
        // attribute.
        for (size_t c = 0; c < t.chapters.size(); ++c) {
            if (c)
                s.add(",");
            s.add(chapterTimeText(t.chapters[c]));
        }
        s.add("\" />\n");
        if (t.postKind == kPostJumpToTitle)
            s.format("\t\t\t\t<post>jump title %d;</post>\n", t.postOperand + 1);
        else if (t.postKind == kPostCallMenu)
            s.add("\t\t\t\t<post>call menu;</post>\n");
        else if (t.postKind == kPostExit)
            s.add("\t\t\t\t<post>exit;</post>\n");
        s.add("\t\t\t</pgc>\n");
    }
    s.add("\t\t</titles>\n");
    s.add("\t</titleset>\n");
    s.add("</dvdauthor>");
    return s.take();
}

std::string authoringScriptBytes(const ScriptProject& project) {
    return utf16LeBytes(authoringScriptText(project));
}

} // namespace morvane::authoring
