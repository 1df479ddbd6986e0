/*
 * Keeps the sinks of one event interface in a mutex-guarded vector where a null entry is a free
 * slot and a cookie is the slot index plus one, so 0 never names a connection. Advise fills the
 * lowest free slot, Unadvise empties one, and InvokeEach calls the sinks from a snapshot taken
 * under the lock, so no lock is held while sinks run.
 */
#include "platform/com/connection.h"

#include <new>

namespace morvane::com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, const IID& eventIid,
                                 size_t maxConnections)
    : container_(container), eventIid_(eventIid), maxConnections_(maxConnections) {}

ConnectionPoint::~ConnectionPoint() {
    UnadviseAll();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // Only IUnknown and IConnectionPoint are answered; the container is reached through
    // GetConnectionPointContainer.
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

uint32_t ConnectionPoint::AddRef() {
    // Sharing the container's count means the point has no lifetime of its own.
    return container_->AddRef();
}

uint32_t ConnectionPoint::Release() {
    return container_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID)
        return E_POINTER;
    *pIID = eventIid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, uint32_t* pdwCookie) {
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    ComPtr<IUnknown> sink;
    if (FAILED(pUnkSink->QueryInterface(eventIid_, sink.PutVoid())) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(mutex_);
    size_t live = 0;
    size_t freeSlot = slots_.size();
    // One pass counts live sinks and finds the lowest free slot; with slots [A, null, B], live is
    // 2 and freeSlot is 1, giving cookie 2.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i])
            ++live;
        else if (freeSlot == slots_.size())
            freeSlot = i;
    }
    // Cookies are 32-bit slot numbers.
    if (live >= maxConnections_ || (freeSlot == slots_.size() && slots_.size() >= UINT32_MAX))
        return CONNECT_E_ADVISELIMIT;
    if (freeSlot == slots_.size()) {
        try {
            // A failure to grow is reported as the advise limit instead of an exception crossing
            // the interface.
            slots_.emplace_back();
        } catch (const std::bad_alloc&) {
            return CONNECT_E_ADVISELIMIT;
        }
    }
    slots_[freeSlot] = std::move(sink);
    *pdwCookie = static_cast<uint32_t>(freeSlot + 1);
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t dwCookie) {
    ComPtr<IUnknown> released; // let go outside the lock: the sink may call back
    {
        std::lock_guard lock(mutex_);
        // A second Unadvise of the same cookie lands on a freed slot and fails here.
        if (dwCookie == 0 || dwCookie > slots_.size() || !slots_[dwCookie - 1])
            return CONNECT_E_NOCONNECTION;
        released = std::move(slots_[dwCookie - 1]);
        slots_[dwCookie - 1] = nullptr;
    }
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

size_t ConnectionPoint::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    size_t live = 0;
    for (const ComPtr<IUnknown>& s : slots_) {
        if (s)
            ++live;
    }
    return live;
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const {
    std::lock_guard lock(mutex_);
    std::vector<ComPtr<IUnknown>> live;
    for (const ComPtr<IUnknown>& s : slots_) {
        if (s)
            live.push_back(s);
    }
    return live;
}

HRESULT ConnectionPoint::InvokeEach(DISPID dispid, std::span<VARIANT> argsInOrder) {
    return ComBoundary([&]() -> HRESULT {
        // DISPPARAMS lists arguments last to first, so arguments (a, b, c) are passed as [c, b,
        // a].
        std::vector<VARIANT> reversed(argsInOrder.rbegin(), argsInOrder.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        // A copy: sinks may advise or unadvise from inside the event.
        for (const ComPtr<IUnknown>& sink : Sinks()) {
            auto* dispatch = static_cast<IDispatch*>(sink.get());
            HRESULT hr = dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                          &params, nullptr, nullptr, nullptr);
            // The first failing sink ends the event; sinks in later slots are not called.
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    });
}

HRESULT ConnectionPoint::InvokeEach(DISPID dispid, std::initializer_list<VARIANT*> argsInOrder) {
    return ComBoundary([&] {
        std::vector<VARIANT> args;
        args.reserve(argsInOrder.size());
        // Each pointer is dereferenced, so no entry may be null.
        for (VARIANT* v : argsInOrder)
            args.push_back(*v);
        return InvokeEach(dispid, std::span<VARIANT>(args));
    });
}

void ConnectionPoint::UnadviseAll() {
    std::vector<ComPtr<IUnknown>> released;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the point under the lock; the sinks are released when `released` goes
        // out of scope, after the lock is gone.
        released.swap(slots_);
    }
}

HRESULT FindConnectionPoint(std::initializer_list<ConnectionPoint*> points, REFIID riid,
                            IConnectionPoint** ppCP) {
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    for (ConnectionPoint* point : points) {
        // Null entries are skipped and the first matching point wins.
        if (point && point->EventInterface() == riid) {
            *ppCP = point;
            point->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

} // namespace morvane::com
