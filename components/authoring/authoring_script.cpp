/*
 * Builds the dvdauthor script for a project and the temporary file names it refers to.
 * AuthoringScriptText writes the XML in a fixed order: the video manager with its first-play and
 * title-menu commands, then the titleset's menu pages, then its titles, collecting UTF-16 text
 * through ScriptText. AuthoringScriptBytes turns that text into the file's bytes, and
 * AuthoringScriptPaths lists the paths the script names in the same order. Menu and title file
 * names come from the index alone, so page N's video is always menu_N.mpg in the temporary folder.
 */
#include "components/authoring/authoring_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/unicode/utf16.h"

namespace morvane::authoring {

std::string ScriptPath(const std::string& tempFolder) {
    return tempFolder + "/zem_dvd_creater.xml";
}

std::string MenuVideoPath(const std::string& tempFolder, size_t page) {
    return tempFolder + "/menu_" + std::to_string(page) + ".mpg";
}

std::string MovieVideoPath(const std::string& tempFolder, size_t title) {
    return tempFolder + "/movie_" + std::to_string(title) + ".mpg";
}

std::string ChapterTimeText(double seconds) {
    // Times far outside any disc (or not a number) must not overflow the
    // integer conversion; they are written as the nearest representable value.
    if (std::isnan(seconds))
        seconds = 0.0;
    // After the clamp the value fits in a long long, so the cast is defined. For example, 3725.678
    // gives whole 3725 and hundredths 67, written as 01:02:05.67.
    seconds = std::clamp(seconds, -1e15, 1e15);
    long long whole = static_cast<long long>(seconds);
    long long hundredths = static_cast<long long>((seconds - static_cast<double>(whole)) * 100);
    // 96 bytes hold four signed 64-bit numbers at their widest plus the separators, so the text is
    // never cut.
    char text[96];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", whole / 3600, whole % 3600 / 60,
                  whole % 60, hundredths);
    return text;
}

namespace {

// Appends printf-formatted text (ASCII formats; string arguments UTF-8).
class ScriptText {
public:
    void Add(std::string_view piece) {
        // Bytes that are not valid UTF-8 are replaced rather than rejected, so a bad path still
        // yields a script.
        text_ += unicode::Utf8ToUtf16(piece, unicode::InvalidBytes::Replace);
    }
    template <typename... Args> void Format(const char* format, Args... args) {
        char buffer[256];
        // snprintf returns the length the whole text would have had. Longer text is cut to the 255
        // characters the buffer holds, and an error (negative) or an empty result adds nothing.
        int n = std::snprintf(buffer, sizeof buffer, format, args...);
        if (n > 0)
            Add(std::string_view(buffer,
                                 std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1)));
    }
    std::u16string Take() { return std::move(text_); }

private:
    std::u16string text_;
};

} // namespace

std::vector<std::string> AuthoringScriptPaths(const ScriptProject& project) {
    std::vector<std::string> paths{project.outputFolder};
    for (size_t page = 0; page < project.pages.size(); ++page)
        paths.push_back(MenuVideoPath(project.tempFolder, page));
    for (size_t title = 0; title < project.titles.size(); ++title)
        paths.push_back(MovieVideoPath(project.tempFolder, title));
    return paths;
}

std::u16string AuthoringScriptText(const ScriptProject& project, const ScriptName& nameFor) {
    // The caller's mapping, when given, is applied first and its result is escaped, so a mapped
    // name containing & is still written as valid XML.
    auto name = [&](const std::string& path) { return XmlEscape(nameFor ? nameFor(path) : path); };
    ScriptText s;
    s.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    s.Add("<dvdauthor dest=\"" + name(project.outputFolder) + "\">\n");
    s.Add("\t<vmgm>\n");
    // Operands are zero-based in the project and one-based in the script, so firstPlayOperand 0
    // writes "jump title 1". Any other kind, kFirstPlayNone included, writes no fpc element.
    if (project.firstPlayKind == kFirstPlayJumpToTitle)
        s.Format("\t\t\t\t<fpc>jump title %d;</fpc>\n", project.firstPlayOperand + 1);
    else if (project.firstPlayKind == kFirstPlayJumpToMenu)
        s.Format("\t\t\t\t<fpc>jump titleset %d menu;</fpc>\n", project.firstPlayOperand + 1);
    // The TITLE key: the first menu page, else the first title from its start.
    if (!project.pages.empty() || !project.titles.empty()) {
        // Written only when there is something to jump to; a project with neither pages nor titles
        // gets no title menu.
        s.Add("\t\t<menus>\n");
        s.Add("\t\t\t<pgc entry=\"title\">\n");
        s.Add(project.pages.empty() ? "\t\t\t\t<pre>jump title 1;</pre>\n"
                                    : "\t\t\t\t<pre>jump titleset 1 menu;</pre>\n");
        s.Add("\t\t\t</pgc>\n");
        s.Add("\t\t</menus>\n");
    }
    s.Add("\t</vmgm>\n");
    s.Add("\t<titleset>\n");
    s.Add("\t\t<menus>\n");
    // The menus' widescreen element is written only when there are menu pages to carry it.
    if (project.wide && !project.pages.empty())
        s.Add("\t\t\t<video widescreen=\"nopanscan\" />\n");
    for (size_t page = 0; page < project.pages.size(); ++page) {
        s.Add("\t\t\t<pgc pause=\"inf\">\n");
        for (const ScriptButton& b : project.pages[page]) {
            s.Add("\t\t\t\t<button> ");
            if (b.audioTrack != -1)
                s.Format("audio=%d; ", b.audioTrack);
            if (b.spTrack != -1)
                s.Format("subtitle=%d; ", b.spTrack);
            // Type 1 uses both operands, type 2 only the first, and types 3 and 4 none. Any other
            // value leaves the button with only its audio and subtitle settings, or empty.
            switch (b.cmdType) {
            case 1:
                s.Format("jump title %d chapter %d; ", b.cmdOp1 + 1, b.cmdOp2 + 1);
                break;
            case 2:
                s.Format("jump menu %d; ", b.cmdOp1 + 1);
                break;
            case 3:
                s.Add("resume; ");
                break;
            case 4:
                s.Add("exit; ");
                break;
            default:
                break;
            }
            s.Add("</button>\n");
        }
        s.Add("\t\t\t\t<vob file=\"" + name(MenuVideoPath(project.tempFolder, page)) + "\" />\n");
        s.Add("\t\t\t</pgc>\n");
    }
    s.Add("\t\t</menus>\n");
    s.Add("\t\t<titles>\n");
    // One video format serves every title: the first title's standard decides, and a project
    // without titles is written as NTSC.
    bool pal = !project.titles.empty() && project.titles.front().isPal;
    s.Format("\t\t\t<video format=\"%s\"%s />\n", pal ? "pal" : "ntsc",
             project.wide ? " widescreen=\"nopanscan\"" : "");
    for (size_t title = 0; title < project.titles.size(); ++title) {
        const ScriptTitle& t = project.titles[title];
        s.Add("\t\t\t<pgc>\n");
        s.Add("\t\t\t\t<vob file=\"" + name(MovieVideoPath(project.tempFolder, title)) +
              "\" chapters=\"");
        for (size_t c = 0; c < t.chapters.size(); ++c) {
            if (c)
                s.Add(",");
            s.Add(ChapterTimeText(t.chapters[c]));
        }
        s.Add("\" />\n");
        // A postKind outside the three known values writes no post command; postOperand 0 jumps to
        // title 1.
        if (t.postKind == kPostJumpToTitle)
            s.Format("\t\t\t\t<post>jump title %d;</post>\n", t.postOperand + 1);
        else if (t.postKind == kPostCallMenu)
            s.Add("\t\t\t\t<post>call menu;</post>\n");
        else if (t.postKind == kPostExit)
            s.Add("\t\t\t\t<post>exit;</post>\n");
        s.Add("\t\t\t</pgc>\n");
    }
    s.Add("\t\t</titles>\n");
    s.Add("\t</titleset>\n");
    s.Add("</dvdauthor>");
    return s.Take();
}

std::string AuthoringScriptBytes(const ScriptProject& project, const ScriptName& nameFor) {
    return Utf16LeBytes(AuthoringScriptText(project, nameFor));
}

} // namespace morvane::authoring
