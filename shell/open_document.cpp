#include "shell/open_document.h"

#include <thread>
#include <utility>

#include "shell/regedit.h"

namespace morvane::shell {

std::optional<process::Child> StartOpener(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::string opener = process::FindProgram("xdg-open");
    if (opener.empty())
        return std::nullopt;
    // A text starting with '-' would be read as an option by the opener; as a
    // relative path it means the same file.
    std::string argument = text.front() == '-' ? "./" + text : text;
    process::SpawnOptions options;
    options.argv = {opener, argument};
    options.stdIn = process::Redirect::Null();
    options.newProcessGroup = true; // not stopped by a Ctrl+C meant for us
    auto child = process::Spawn(options);
    if (!child)
        return std::nullopt;
    return std::move(*child);
}

void OpenDocument(const std::string& text) {
    auto child = StartOpener(text);
    if (!child)
        return;
    // Some openers stay until the application they started ends; wait for it
    // on a thread of its own so it is reaped without holding the caller.
    std::thread([c = std::move(*child)]() mutable { (void)c.Wait(); }).detach();
}

void OpenLink(const std::string& name) {
    TRegedit links(kLinksKey, TRegedit::Root::LocalMachine);
    OpenDocument(links.ReadString(name, kMakerHomePage));
}

} // namespace morvane::shell
