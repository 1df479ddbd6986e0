/*
 * Builds the spumux XML of one page as a UTF-8 string, with one spu element carrying the overlay
 * picture attributes and one button element per button, then writes it to disk converted to UTF-16
 * little-endian.
 */
#include "components/authoring/menus/subpicture_script.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "components/authoring/script_text.h"
#include "platform/process/process.h"

namespace morvane::authoring::menus {

namespace {

void AppendPicture(std::string& script, const char* attribute, const std::string& path) {
    // An empty path means the page has no such picture, so the attribute is left out instead of
    // written empty.
    if (path.empty()) {
        return;
    }
    script += "\t\t\t";
    script += attribute;
    script += "=\"";
    script += XmlEscape(path);
    script += "\"\n";
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string SubpictureScript(const PageData& page) {
    std::string script;
    script += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    script += "<subpictures>\n";
    script += "\t<stream>\n";
    // The spu tag stays open here: the picture attributes follow on their own lines, and the
    // autoorder line closes it.
    script += "\t\t<spu start=\"00:00:00.0\" end=\"00:00:00.0\"\n";
    AppendPicture(script, "image", page.image);
    AppendPicture(script, "highlight", page.select);
    AppendPicture(script, "select", page.action);
    // 010101 is the RGB part of kKeyColor, the fill of the highlight pictures, so that colour
    // marks the overlay's see-through pixels.
    script += "\t\t\ttransparent=\"010101\" force=\"yes\"\n";
    script += "\t\t\tautoorder=\"rows\">\n";
    for (const ButtonData& button : page.buttons) {
        // Wide arithmetic: the edges of any stored rectangle are printable.
        const int64_t x1 = int64_t{button.startX} + button.width;
        const int64_t y1 = int64_t{button.startY} + button.height;
        // The far edges are start plus size: startX 72 with width 576 gives x1 648.
        script += "\t\t<button x0=\"" + std::to_string(button.startX) + "\" y0=\"" +
                  std::to_string(button.startY) + "\" x1=\"" + std::to_string(x1) + "\" y1=\"" +
                  std::to_string(y1) + "\"/>\n";
    }
    script += "\t\t</spu>\n";
    script += "\t</stream>\n";
    script += "</subpictures>\n";
    return script;
}

bool WriteSubpictureScript(const std::string& path, const PageData& page) {
    morvane::process::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) {
        return false;
    }
    // Only the file is UTF-16; SubpictureScript itself returns UTF-8.
    const bool written = WriteAll(fd.get(), Utf16LeBytes(SubpictureScript(page)));
    // release hands the descriptor to this explicit close so its result can be checked; a close
    // error fails the call even when every byte was written.
    return ::close(fd.release()) == 0 && written;
}

} // namespace morvane::authoring::menus
