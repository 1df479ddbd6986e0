/*
 * Finds the diagnostic log's path from the documents folder and the running program's name, and
 * opens that file for appending. It then routes FFmpeg's messages to a callback that writes them
 * to the open descriptor. The callback captures only the raw descriptor, so log_ is declared
 * before route_: log_ is built first and closed last.
 */
#include "converter/cli/ffmpeg_messages.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "shell/folders.h"

namespace morvane::converter::cli {

namespace {

std::string ProgramName() {
    char buffer[4096];
    // readlink does not add a terminating zero, so only n bytes are used; if it fails, the name
    // falls back to "ambrel-cli".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string name = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "ambrel-cli";
    if (const size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // A dot at position 0 is kept, so a name that starts with a dot is not emptied;
    // /usr/bin/ambrel-cli.bin becomes ambrel-cli.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

morvane::process::UniqueFd OpenLog() {
    const std::string path = DiagnosticLogPath();
    if (path.empty())
        return {};
    // The folders are made as the build's own log makes them.
    std::error_code ec;
    // A failure here is ignored; open then fails, and the descriptor stays invalid.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // O_NOFOLLOW refuses a symbolic link as the log file, and O_CLOEXEC keeps the descriptor out
    // of child processes.
    return morvane::process::UniqueFd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
}

} // namespace

std::string DiagnosticLogPath() {
    const std::string documents = morvane::shell::DocumentsFolder();
    // DocumentsFolder evidently yields "/Documents" when it has no home folder to put in front.
    if (documents.empty() || documents == "/Documents") // no home folder known
        return {};
    return documents + "/Morvane/" + ProgramName() + "_log.txt";
}

FfmpegMessagesToLog::FfmpegMessagesToLog(bool verbose)
    : log_(OpenLog()), route_(
                           [fd = log_.get()](int, std::string_view text) {
                               // An invalid descriptor means messages are only printed when
                               // verbose, and otherwise dropped.
                               if (fd < 0)
                                   return;
                               // Partial writes are continued and interrupted ones retried; any
                               // other error or a zero-byte write drops the rest of the message.
                               while (!text.empty()) {
                                   const ssize_t written = ::write(fd, text.data(), text.size());
                                   if (written < 0 && errno == EINTR)
                                       continue;
                                   if (written <= 0)
                                       return;
                                   text.remove_prefix(static_cast<size_t>(written));
                               }
                           },
                           verbose) {}

} // namespace morvane::converter::cli
