// The interfaces, classes and ids of the small component library built for
// the runtime's tests: a calculator with a dual interface (late binding with
// by-reference arguments) and an event source with one connection point.
#pragma once

#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

inline constexpr GUID LIBID_MorvaneTest =
    morvane::com::Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A10}");
inline constexpr CLSID CLSID_TestCalc =
    morvane::com::Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}");
inline constexpr CLSID CLSID_TestSource =
    morvane::com::Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A12}");
// Registered to the library but not served by it.
inline constexpr CLSID CLSID_TestMissing =
    morvane::com::Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A13}");

// Dispatch ids of ITestCalc.
enum : DISPID {
    DISPID_Add = 1,
    DISPID_Name = 2,
    DISPID_Swap = 3,
    DISPID_Greet = 4,
    DISPID_Flag = 5,
    DISPID_Scale = 6,
    DISPID_Self = 7,
    DISPID_Fail = 8,
    DISPID_Describe = 9,
};

struct ITestCalc : IDispatch {
    virtual HRESULT Add(int32_t a, int32_t b, int32_t* sum) = 0; // [out, retval] sum
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT put_Name(BSTR pVal) = 0;
    virtual HRESULT Swap(int16_t* first, int16_t* second) = 0; // [in, out] both
    virtual HRESULT Greet(BSTR who, BSTR* greeting) = 0;       // [out] greeting
    virtual HRESULT get_Flag(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Flag(VARIANT_BOOL pVal) = 0;
    virtual HRESULT Scale(double factor, double* value) = 0; // [in, out] value
    virtual HRESULT get_Self(ITestCalc** pVal) = 0;
    virtual HRESULT Fail(int32_t code) = 0;                  // returns `code`
    virtual HRESULT Describe(VARIANT value, BSTR* text) = 0; // [out, retval] text
};
MORVANE_INTERFACE_ID(ITestCalc, "{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A21}")

// The event interface of the source (dispatch only): Progress(short* State),
// dispatch id 1.
struct _ITestEvents : IDispatch {};
MORVANE_INTERFACE_ID(_ITestEvents, "{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A22}")
inline constexpr DISPID DISPID_Progress = 1;

struct ITestSource : IDispatch {
    // Fires Progress with a state of `start`; *final receives the state the
    // sinks left (a sink writes -1 to ask for a stop). The result is the
    // first failure of a sink, or S_OK.
    virtual HRESULT Fire(int16_t start, int16_t* final) = 0;
};
MORVANE_INTERFACE_ID(ITestSource, "{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A23}")
