/*
 * Reads the update server from the local machine's installation key, with the built-in default,
 * and appends request paths to it.
 */
#include "shell/net/update_server.h"

#include "platform/maker/addresses.h"
#include "shell/regedit.h"

namespace morvane::shell::net {

std::string UpdateServer() {
    const TRegedit installation(kInstallationKey, TRegedit::Root::LocalMachine);
    std::string server =
        installation.ReadString(kUpdateServerValue, std::string(maker::kUpdateServer));
    if (server.empty())
        server = maker::kUpdateServer;
    // Stripped so that a path starting with "/" never joins into "//".
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

std::string UpdateAddress(std::string_view path) {
    return UpdateServer() + std::string(path);
}

} // namespace morvane::shell::net
