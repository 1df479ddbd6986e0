/*
 * Connects a dispatch sink to the project's `_IDVDCreaterEvents` connection point so that each
 * progress event reaches a C++ handler. `Connect` gets `IConnectionPointContainer` from the
 * project, finds the event point, creates a `ProgressSink` that holds the handler, and advises it.
 * The connection keeps the point and the cookie, so `Disconnect` can unadvise later; the
 * destructor, move assignment and a new `Connect` all call `Disconnect`. The sink handles only
 * DISPID 1, which carries one 16-bit integer by reference that the handler may change in place.
 */
#include "converter/progress_sink.h"

#include <utility>

#include "platform/com/hresult.h"
#include "platform/com/object.h"

namespace morvane::converter {

namespace {

class ProgressSink : public morvane::com::Object<ProgressSink, IDispatch> {
public:
    explicit ProgressSink(ProgressHandler handler) : handler_(std::move(handler)) {}

    // The event interface is dispatch only: answer its IID with IDispatch.
    HRESULT QueryExtra(REFIID iid, void** out) {
        if (iid != DIID__IDVDCreaterEvents)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }

    // No type information is offered, so a caller must already know the fixed dispatch ID rather
    // than look up names.
    HRESULT GetTypeInfoCount(uint32_t* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    // Every name is refused, so only a caller that uses DISPID 1 directly reaches the handler
    // through Invoke.
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, uint32_t, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   uint32_t*) override {
        // DISPID 1 is the only member handled; any other event on the same interface is answered
        // as not found.
        if (member != 1)
            return DISP_E_MEMBERNOTFOUND;
        // Exactly one argument is required, and a null argument array is treated as a wrong count
        // rather than read.
        if (!params || params->cArgs != 1 || !params->rgvarg)
            return DISP_E_BADPARAMCOUNT;
        VARIANT& argument = params->rgvarg[0];
        // The argument must be a reference to a 16-bit integer with a non-null pointer, because
        // the handler writes into the caller's variable, for example -1 to ask for a stop.
        if (argument.vt != (VT_I2 | VT_BYREF) || !argument.piVal)
            return DISP_E_TYPEMISMATCH;
        // The handler's exceptions stop at this interface: the project sees
        // their HRESULT.
        return morvane::com::ComBoundary([&] {
            // An empty handler makes the event a no-op that still returns success.
            if (handler_)
                handler_(*argument.piVal);
        });
    }

private:
    ProgressHandler handler_;
};

} // namespace

// Takes over the source's point and cookie, and sets the source's cookie to 0.
ProgressConnection::ProgressConnection(ProgressConnection&& other) noexcept
    : point_(std::move(other.point_)), cookie_(std::exchange(other.cookie_, 0)) {}

ProgressConnection& ProgressConnection::operator=(ProgressConnection&& other) noexcept {
    if (this != &other) {
        // The current advise is undone first; otherwise the old point would stay advised with
        // nothing left to unadvise it.
        Disconnect();
        point_ = std::move(other.point_);
        cookie_ = std::exchange(other.cookie_, 0);
    }
    return *this;
}

HRESULT ProgressConnection::Connect(IDVDCreater* project, ProgressHandler handler) {
    // Any earlier advise is dropped first, so one object holds at most one connection, and after
    // any failure below it stays disconnected.
    Disconnect();
    if (!project)
        return E_POINTER;
    morvane::com::ComPtr<IConnectionPointContainer> container;
    HRESULT hr = project->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr))
        return hr;
    morvane::com::ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(DIID__IDVDCreaterEvents, point.Put());
    if (FAILED(hr))
        return hr;
    morvane::com::ComPtr<IDispatch> sink;
    // The sink is made only after the event point is found, so a project without the event
    // interface never gets a handler object.
    hr = morvane::com::CreateObject<ProgressSink>(sink, std::move(handler));
    if (FAILED(hr))
        return hr;
    uint32_t cookie = 0;
    hr = point->Advise(sink.get(), &cookie);
    if (FAILED(hr))
        return hr;
    // `point_` and `cookie_` are set only after Advise succeeds, so `Connected()` is true only for
    // an advise that actually took place.
    point_ = std::move(point);
    cookie_ = cookie;
    return S_OK;
}

void ProgressConnection::Disconnect() {
    // `point_` serves as the connected flag, and the cookie means something only while it is set;
    // Unadvise's result is ignored because the connection is dropped either way.
    if (point_) {
        point_->Unadvise(cookie_);
        point_.reset();
        cookie_ = 0;
    }
}

} // namespace morvane::converter
