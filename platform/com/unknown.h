// The root interface of every component object, the class factory, and the
// link from an interface type to its IID.
//
// Interfaces are abstract classes whose pure virtual functions are declared
// in slot order, without a virtual destructor, so that slot N is the Nth
// virtual function. Every interface names its IID once, after its
// declaration and in the same namespace:
//
//   struct IMovieParams : IDispatch { ... };
//   MORVANE_INTERFACE_ID(IMovieParams, "{93EFBC49-378E-48D6-B9AF-DD46C218C39A}")
//
// which defines `IID_IMovieParams` and lets morvane::com::IidOf<IMovieParams>()
// find it. A derived interface that names no IID of its own does not
// silently inherit its base's: IidOf<> refuses to compile for it.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#define MORVANE_INTERFACE_ID(Interface, text)                                                      \
    inline constexpr IID IID_##Interface = ::morvane::com::Guid(text);                             \
    constexpr const IID& MorvaneInterfaceId(Interface**) {                                         \
        return IID_##Interface;                                                                    \
    }

namespace morvane::com {

// The IID of interface type I (declared with MORVANE_INTERFACE_ID).
template <class I> constexpr const IID& IidOf() {
    return MorvaneInterfaceId(static_cast<I**>(nullptr));
}

// True for interface types whose IID is declared.
template <class I>
concept HasInterfaceId = requires {
    MorvaneInterfaceId(static_cast<I**>(nullptr));
};

} // namespace morvane::com

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};
MORVANE_INTERFACE_ID(IUnknown, "{00000000-0000-0000-C000-000000000046}")

struct IClassFactory : IUnknown {
    // outer: the controlling object when aggregating, else null.
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    // lock non-zero keeps the server's library loaded; zero undoes one lock.
    virtual HRESULT LockServer(int32_t fLock) = 0;
};
MORVANE_INTERFACE_ID(IClassFactory, "{00000001-0000-0000-C000-000000000046}")
