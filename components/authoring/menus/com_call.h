// Helpers for the interface methods of the menu classes; their bodies run
// through morvane::com::ComBoundary, so no exception leaves them.
#pragma once

#include "platform/com/hresult.h"

namespace morvane::authoring::menus {

// Stores *out = value for an [out] argument; E_POINTER for a null `out`.
template <class T> HRESULT StoreOut(T* out, const T& value) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

} // namespace morvane::authoring::menus
