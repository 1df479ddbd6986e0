// What the menu set reads of its pages inside the component: the picture
// paths, which the page interface does not hand out. Reached by
// QueryInterface; never registered and never dispatched.
#pragma once

#include "components/authoring/internal.h"
#include "platform/com/unknown.h"

namespace morvane::authoring::menus {

struct IVobrixMenuPageInternal : IUnknown {
    // A copy of the page: its four picture paths and its buttons in order.
    virtual PageData Snapshot() = 0;
};
// {6C1B2E0C-7D43-4C8E-9A51-0B7E2C4D9F10}
MORVANE_INTERFACE_ID(IVobrixMenuPageInternal, "{6C1B2E0C-7D43-4C8E-9A51-0B7E2C4D9F10}")

} // namespace morvane::authoring::menus
