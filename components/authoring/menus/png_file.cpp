/*
 * Writes a Cairo surface as PNG by streaming the encoded bytes through a write callback into a
 * temporary file made by mkstemp beside the destination, then renaming it over the destination;
 * any failed step removes the temporary file.
 */
#include "components/authoring/menus/png_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::authoring::menus {

namespace {

// Cairo calls this once per encoded chunk, with the descriptor as closure; a short write advances
// and retries the rest, EINTR retries the same chunk.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool WritePngFile(cairo_surface_t* surface, const std::string& path) {
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    std::vector<char> temp(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // mkstemp needs a writable zero-terminated template ending in six X's; for "a/b.png" this
    // gives "a/b.png.XXXXXX".
    temp.insert(temp.end(), suffix, suffix + sizeof suffix); // with the terminating zero
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp creates the file with mode 0600, which the renamed file would keep.
    bool ok = ::fchmod(fd, 0644) == 0;
    ok = ok && cairo_surface_write_to_png_stream(surface, WriteChunk, &fd) == CAIRO_STATUS_SUCCESS;
    // close runs even after an earlier failure, so the descriptor never leaks; a close error also
    // fails the write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.data(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.data());
    }
    return ok;
}

} // namespace morvane::authoring::menus
