/*
 * Removes a menu set's pages one at a time, from the last index down.
 */
#include "components/authoring/menus/wizard_base.h"

namespace morvane::authoring::menus {

HRESULT RemoveAllPages(IMenuCreater& menus) {
    int32_t count = 0;
    HRESULT hr = menus.get_PagesCount(&count);
    // Stops at the first failure and returns its code.
    while (SUCCEEDED(hr) && count > 0) {
        hr = menus.PageRemoveAt(--count);
    }
    return hr;
}

} // namespace morvane::authoring::menus
