/*
 * Stores a list of strings as one multi-string value under the link-lists key, which is opened
 * with creation allowed.
 */
#include "shell/net/link_lists.h"

#include "platform/registry/registry.h"

namespace morvane::shell::net {

void StoreMultiString(const std::vector<std::string>& list, const std::string& valueName) {
    auto key = registry::Key::Open(registry::Root::CurrentUser, kLinkListsKey,
                                   registry::Key::Access::ReadWrite, true);
    // A key that cannot be opened or created is always reported as access denied.
    if (!key)
        throw registry::Error(registry::ErrorCode::AccessDenied,
                              std::string("cannot write HKEY_CURRENT_USER\\") + kLinkListsKey);
    key->SetMultiString(valueName, list);
}

} // namespace morvane::shell::net
