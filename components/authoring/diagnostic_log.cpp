/*
 * Writes the log through one raw descriptor opened for synchronous data writes, and keeps a stack
 * of file sizes as marks. Open pushes the size from before its header. MarkPosition pushes later
 * sizes, and RollBack truncates the file to the top mark. RollBackKeepingWarnings first reads back
 * what followed that mark, then truncates and writes back only the first line and the warning
 * lines. Formatted text goes through a fixed buffer, and each write loops until every byte is out.
 */
#include "components/authoring/diagnostic_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "components/authoring/documents_folder.h"

namespace morvane::authoring {
namespace {

int32_t ErrnoResult(int error) {
    // Keeps the low 16 bits of errno under the fixed high part; EINVAL (22 on Linux) gives
    // 0x80070016.
    return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

// The running kernel's version as "major minor release patch 0": the release
// text stands where a service-pack name would be, the patch level as its
// number.
struct KernelVersion {
    int major = 0, minor = 0, patch = 0;
    std::string release;
};

KernelVersion ReadKernelVersion() {
    KernelVersion v;
    utsname u{};
    if (::uname(&u) != 0)
        return v;
    v.release = u.release;
    (void)std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &v.patch);
    return v;
}

// Creates the missing folders above the log file ("<documents>/Morvane"),
// level by level. What cannot be created leaves the log closed.
void CreateFolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    // A bare file name, or a file directly under the root, has no folder to create.
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = file.substr(0, slash);
    // Creates each prefix that ends before a '/' or at the folder's end: for "/a/b" that is "/a",
    // then "/a/b". Failures such as an existing folder are ignored; the open that follows shows
    // whether the file can be reached.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        (void)::mkdir(folder.substr(0, i).c_str(), 0777);
    }
}

} // namespace

DiagnosticLog::DiagnosticLog(const std::string& moduleName, const std::string& version) {
    Open(DefaultPath(), moduleName, version);
}

DiagnosticLog::~DiagnosticLog() {
    Close();
}

std::string DiagnosticLog::DefaultPath() {
    std::string documents = DocumentsFolder();
    if (documents.empty())
        return {};
    return documents + "/Morvane/" + HostProgramName() + "_log.txt";
}

void DiagnosticLog::Open(const std::string& path, const std::string& moduleName,
                         const std::string& version) {
    if (path.empty())
        return;
    // Reopening drops the earlier descriptor and all its marks.
    Close();
    path_ = path;
    CreateFolderOf(path);
    // Read access too: a roll-back that keeps warnings reads them back.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_DSYNC, 0644);
    if (fd_ < 0)
        return;
    ::lseek(fd_, 0, SEEK_END);
    marks_.clear();
    marks_.reserve(10);
    // This first mark lies before the header, so a RollBack with no matching MarkPosition cuts the
    // header away too.
    marks_.push_back(FileSize());
    (void)Write("\r\n====== Module %s Log Version = %s ======\r\n", moduleName.c_str(),
                version.c_str());
    KernelVersion k = ReadKernelVersion();
    (void)Write("OS Info %d %d %s %d %d\r\n", k.major, k.minor, k.release.c_str(), k.patch, 0);
}

void DiagnosticLog::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    marks_.clear();
}

int32_t DiagnosticLog::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t r = WriteFormatted(true, format, args);
    va_end(args);
    return r;
}

int32_t DiagnosticLog::WriteAtPosition(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t r = WriteFormatted(false, format, args);
    va_end(args);
    return r;
}

int32_t DiagnosticLog::WriteFormatted(bool toEnd, const char* format, va_list args) {
    if (fd_ < 0)
        return 1;
    if (toEnd)
        ::lseek(fd_, 0, SEEK_END);
    char text[kMaxMessage + 1];
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (n < 0)
        return ErrnoResult(EINVAL);
    // vsnprintf returns the length the whole text would need; a longer message is written cut to
    // kMaxMessage bytes, and the extra buffer byte holds the terminator.
    size_t length = static_cast<size_t>(n) < kMaxMessage ? static_cast<size_t>(n) : kMaxMessage;
    return WriteBytes(text, length);
}

int32_t DiagnosticLog::Echo(const void* bytes, size_t count) {
    if (fd_ < 0)
        return 1;
    return WriteBytes(static_cast<const char*>(bytes), count);
}

int32_t DiagnosticLog::WriteBytes(const char* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd_, data, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoResult(errno);
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int64_t DiagnosticLog::FileSize() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

void DiagnosticLog::MarkPosition() {
    if (fd_ < 0)
        return;
    // What follows the mark is written from the end, after whatever another
    // writer of the file appended meanwhile, never over it.
    ::lseek(fd_, 0, SEEK_END);
    marks_.push_back(FileSize());
}

void DiagnosticLog::RollBack() {
    if (fd_ < 0 || marks_.empty())
        return;
    int64_t mark = marks_.back();
    // The mark is popped before the cut, so the next RollBack goes to the mark below. The position
    // moves back too, so later writes at the position follow the cut.
    marks_.pop_back();
    ::lseek(fd_, mark, SEEK_SET);
    (void)::ftruncate(fd_, mark);
}

std::string DiagnosticLog::WarningLines(std::string_view output) {
    std::string kept;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view line = output.substr(start, end - start);
        if (line.find("WARN:") != std::string_view::npos) {
            kept += line;
            kept += '\n';
        }
        // A "\r\n" pair yields an empty line between its two characters; that line holds no
        // "WARN:" and is dropped.
        start = end + 1;
    }
    return kept;
}

void DiagnosticLog::RollBackKeepingWarnings() {
    if (fd_ < 0 || marks_.empty())
        return;
    const int64_t mark = marks_.back();
    const int64_t size = FileSize();
    std::string written;
    // pread reads back what followed the mark without moving the file position; a short or failed
    // read keeps only what arrived.
    if (size > mark) {
        written.resize(static_cast<size_t>(size - mark));
        size_t done = 0;
        while (done < written.size()) {
            const ssize_t n = ::pread(fd_, written.data() + done, written.size() - done,
                                      static_cast<off_t>(mark + static_cast<int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        written.resize(done);
    }
    RollBack();
    // Without a newline there is no complete first line, so nothing is written back. The command
    // line returns only together with at least one warning.
    const size_t firstEnd = written.find('\n');
    if (firstEnd == std::string::npos)
        return;
    const std::string warnings = WarningLines(std::string_view(written).substr(firstEnd + 1));
    if (warnings.empty())
        return;
    (void)WriteBytes(written.data(), firstEnd + 1);
    (void)WriteBytes(warnings.data(), warnings.size());
}

} // namespace morvane::authoring
