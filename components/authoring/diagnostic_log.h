// The component's diagnostic log: a text file "<documents>/Morvane/<program>_log.txt"
// to which a project appends a header, one line per notable build step and
// the raw output of the authoring tools. Marks let a caller cut away what was
// written after them: a successful tool run leaves only its command line and
// its warnings behind, a failed one all of its output.
//
// The log creates the "Morvane" folder when it is missing; when the file
// still cannot be opened the log stays closed and every write does nothing. Several logs in one
// process share the file through separate descriptors; ordinary writes go to the current end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/version/version.h"

namespace morvane::authoring {

class DiagnosticLog {
public:
    static constexpr size_t kMaxMessage = 4096;

    // Builds the path from the documents folder and the host program's name
    // and opens the file with the given module name and version.
    explicit DiagnosticLog(const std::string& moduleName,
                           const std::string& version = MORVANE_PROJECT_FILE_VERSION_COMMAS);
    // A log that is not opened (Open may follow).
    DiagnosticLog() = default;
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    // The path "<documents>/Morvane/<program>_log.txt"; empty when no
    // documents folder is known.
    static std::string DefaultPath();

    // Opens (creating the file and its folders when missing, keeping
    // existing content) and writes the header. An empty path is ignored. The file stays closed on
    // failure.
    void Open(const std::string& path, const std::string& moduleName, const std::string& version);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // printf-style; the text is cut to 4096 characters. Write goes to the end
    // of the file first, WriteAtPosition writes where the file position is.
    // 0 when written, 1 when the log is closed, else 0x80070000 | errno.
    int32_t Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t WriteAtPosition(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Raw bytes at the current position.
    int32_t Echo(const void* bytes, size_t count);

    // Pushes the current file size; RollBack pops the last mark and cuts the
    // file there. Open pushes a first mark; callers pair MarkPosition with
    // RollBack so that one stays.
    void MarkPosition();
    void RollBack();
    // RollBack for a tool run that succeeded: of what was written after the
    // mark, the first line (the tool's command line) and the tool's warning
    // lines stay when there are warnings; everything else is cut.
    void RollBackKeepingWarnings();
    size_t MarkCount() const { return marks_.size(); }

    // The lines of a tool's output that warn ("WARN:"), each ended by "\n",
    // in order. Lines end at "\n" or "\r" (progress lines may end in "\r").
    static std::string WarningLines(std::string_view output);

private:
    int32_t WriteFormatted(bool toEnd, const char* format, va_list args);
    int32_t WriteBytes(const char* data, size_t count);
    int64_t FileSize() const;

    int fd_ = -1;
    std::vector<int64_t> marks_;
    std::string path_;
};

} // namespace morvane::authoring
