// Outgoing (event) interfaces: the connection point interfaces and a
// connection point an event source embeds for each event interface.
//
//   class CDVDCreater : public Object<CDVDCreater, IDVDCreater, IConnectionPointContainer> {
//       ConnectionPoint events_{this, DIID__IDVDCreaterEvents};
//       HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
//           return FindConnectionPoint({&events_}, riid, ppCP);
//       }
//       void fireProgress() {
//           Variant arg = Variant::ByRef(&state_);   // VT_I2 | VT_BYREF
//           events_.InvokeEach(1, {&arg});
//       }
//   };
//
// Advise asks the sink for the event interface (a sink without it is refused
// with CONNECT_E_CANNOTCONNECT) and holds that reference; the cookie is the
// sink's 1-based slot, freed slots are reused, and events reach the sinks in
// slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct IConnectionPoint;
struct IEnumConnections;      // not offered: EnumConnections gives E_NOTIMPL
struct IEnumConnectionPoints; // not offered: EnumConnectionPoints gives E_NOTIMPL

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    // CONNECT_E_NOCONNECTION when the object has no point for riid.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};
MORVANE_INTERFACE_ID(IConnectionPointContainer, "{B196B284-BAB4-101A-B69C-00AA00341D07}")

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) = 0;
    virtual HRESULT Unadvise(uint32_t dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;
};
MORVANE_INTERFACE_ID(IConnectionPoint, "{B196B286-BAB4-101A-B69C-00AA00341D07}")

namespace morvane::com {

// A connection point embedded in its container: its reference count is the
// container's, so a client holding the point keeps the container alive.
class ConnectionPoint final : public IConnectionPoint {
public:
    static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

    // `container` is the embedding object (not referenced: it owns the point).
    // Advise fails with CONNECT_E_ADVISELIMIT beyond `maxConnections` live
    // connections, or when the list cannot grow.
    ConnectionPoint(IConnectionPointContainer* container, const IID& eventIid,
                    size_t maxConnections = kUnlimited);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) override;
    HRESULT Unadvise(uint32_t dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    const IID& EventInterface() const noexcept { return eventIid_; }
    size_t ConnectionCount() const;
    // The connected sinks (each the event interface), in slot order.
    std::vector<ComPtr<IUnknown>> Sinks() const;

    // For a dispatch event interface: calls
    //   Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args)
    // on each sink in slot order and stops at the first that fails, returning
    // its result; S_OK when none failed (or none is connected). `argsInOrder`
    // are the event's arguments first to last (DISPPARAMS order is made
    // here). Sinks advised or unadvised by a sink during the call take effect
    // from the next event.
    HRESULT InvokeEach(DISPID dispid, std::span<VARIANT> argsInOrder);
    HRESULT InvokeEach(DISPID dispid, std::initializer_list<VARIANT*> argsInOrder);

    // Releases every sink (also done on destruction).
    void UnadviseAll();

private:
    IConnectionPointContainer* container_;
    IID eventIid_;
    size_t maxConnections_;
    mutable std::mutex mutex_;
    std::vector<ComPtr<IUnknown>> slots_; // null = free slot
};

// IConnectionPointContainer::FindConnectionPoint over an object's points:
// the point whose event interface is riid, with a new reference;
// CONNECT_E_NOCONNECTION when none is.
HRESULT FindConnectionPoint(std::initializer_list<ConnectionPoint*> points, REFIID riid,
                            IConnectionPoint** ppCP);

} // namespace morvane::com
