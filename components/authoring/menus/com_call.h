// Runs the body of an interface method so that no exception leaves it: an
// allocation failure becomes E_OUTOFMEMORY, anything else E_FAIL.
#pragma once

#include <utility>

#include "platform/com/hresult.h"

namespace morvane::authoring::menus {

template <class Body> HRESULT ComCall(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return morvane::com::HresultFromException();
    }
}

// Stores *out = value for an [out] argument; E_POINTER for a null `out`.
template <class T> HRESULT StoreOut(T* out, const T& value) noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = value;
    return S_OK;
}

} // namespace morvane::authoring::menus
