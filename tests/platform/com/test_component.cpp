// The test component library: two classes, registration, the four exports.
#include "tests/platform/com/test_component.h"

#include <string>

#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::com::Object;

namespace {

using CalcTable = morvane::com::DispatchTable<ITestCalc>;

// Builds the ITestCalc dispatch table once, on the first call, and returns that same object
// afterwards. IDispatch and GetClassInfo both read it, so its names and ids must match the DISPID
// enum and the interface.
const CalcTable& CalcDispatch() {
    using morvane::com::Retval;
    // Each entry ties a method to a name, a dispatch id and parameter names. Retval::Last marks
    // the last parameter of Add and Describe as the return value, matching their [out, retval]
    // notes. The Flag entries give explicit variant types for their parameter.
    static const CalcTable table(
        IID_ITestCalc, "ITestCalc",
        {
            CalcTable::Method<&ITestCalc::Add>("Add", DISPID_Add, {"a", "b", "sum"}, Retval::Last),
            CalcTable::PropertyGet<&ITestCalc::get_Name>("Name", DISPID_Name, {"pVal"}),
            CalcTable::PropertyPut<&ITestCalc::put_Name>("Name", DISPID_Name, {"pVal"}),
            CalcTable::Method<&ITestCalc::Swap>("Swap", DISPID_Swap, {"first", "second"}),
            CalcTable::Method<&ITestCalc::Greet>("Greet", DISPID_Greet, {"who", "greeting"}),
            CalcTable::PropertyGet<&ITestCalc::get_Flag>("Flag", DISPID_Flag,
                                                         {{"pVal", VT_BOOL | VT_BYREF}}),
            CalcTable::PropertyPut<&ITestCalc::put_Flag>("Flag", DISPID_Flag, {{"pVal", VT_BOOL}}),
            CalcTable::Method<&ITestCalc::Scale>("Scale", DISPID_Scale, {"factor", "value"}),
            CalcTable::PropertyGet<&ITestCalc::get_Self>("Self", DISPID_Self, {"pVal"}),
            CalcTable::Method<&ITestCalc::Fail>("Fail", DISPID_Fail, {"code"}),
            CalcTable::Method<&ITestCalc::Describe>("Describe", DISPID_Describe, {"value", "text"},
                                                    Retval::Last),
        });
    return table;
}

class CTestCalc final : public Object<CTestCalc, ITestCalc, IProvideClassInfo> {
public:
    MORVANE_COM_DISPATCH(CalcDispatch())

    HRESULT Add(int32_t a, int32_t b, int32_t* sum) override {
        // A null out pointer gives E_POINTER, here and in each getter below.
        if (!sum)
            return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    HRESULT get_Name(BSTR* pVal) override {
        if (!pVal)
            return E_POINTER;
        // Copy may throw, so exceptions are turned into an HRESULT and none crosses the interface.
        try {
            *pVal = name_.Copy();
        } catch (...) {
            return morvane::com::HresultFromException();
        }
        return S_OK;
    }
    HRESULT put_Name(BSTR pVal) override {
        try {
            // The cast selects the Bstr constructor that takes a wide-character pointer.
            name_ = Bstr(static_cast<const OLECHAR*>(pVal));
        } catch (...) {
            return morvane::com::HresultFromException();
        }
        return S_OK;
    }
    HRESULT Swap(int16_t* first, int16_t* second) override {
        if (!first || !second)
            return E_POINTER;
        std::swap(*first, *second);
        return S_OK;
    }
    HRESULT Greet(BSTR who, BSTR* greeting) override {
        if (!greeting)
            return E_POINTER;
        *greeting = morvane::com::BstrFromUtf8("Hello, " + morvane::com::BstrToUtf8(who));
        // A null result from BstrFromUtf8 is treated as an allocation failure.
        return *greeting ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_Flag(VARIANT_BOOL* pVal) override {
        if (!pVal)
            return E_POINTER;
        *pVal = flag_;
        return S_OK;
    }
    HRESULT put_Flag(VARIANT_BOOL pVal) override {
        // Any nonzero value is stored as VARIANT_TRUE; for example, 1 becomes VARIANT_TRUE, so
        // get_Flag only ever returns the two canonical values.
        flag_ = pVal ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Scale(double factor, double* value) override {
        if (!value)
            return E_POINTER;
        *value *= factor;
        return S_OK;
    }
    HRESULT get_Self(ITestCalc** pVal) override {
        if (!pVal)
            return E_POINTER;
        *pVal = this;
        // The caller gets its own reference. The runtime test counts it and sees 3 while calc and
        // self are both held.
        AddRef();
        return S_OK;
    }
    // The code comes back as the HRESULT itself, so a caller can provoke any failure.
    HRESULT Fail(int32_t code) override { return code; }
    HRESULT Describe(VARIANT value, BSTR* text) override {
        if (!text)
            return E_POINTER;
        VARIANT converted;
        // VariantChangeType needs an initialised destination.
        VariantInit(&converted);
        // Converts any convertible variant to a BSTR, and a failure code is returned unchanged.
        HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
        if (FAILED(hr))
            return hr;
        *text = converted.bstrVal; // handed over
        return S_OK;
    }

    HRESULT GetClassInfo(ITypeInfo** ppTI) override {
        try {
            // The class description is rebuilt on each call, from the same static dispatch
            // description.
            morvane::com::ClassDescription d{CLSID_TestCalc, "CTestCalc", {}};
            d.interfaces.push_back({CalcDispatch().Description(), IMPLTYPEFLAG_FDEFAULT});
            return morvane::com::CreateClassTypeInfo(d, ppTI);
        } catch (...) {
            return morvane::com::HresultFromException();
        }
    }

private:
    Bstr name_;
    VARIANT_BOOL flag_ = VARIANT_FALSE;
};

using SourceTable = morvane::com::DispatchTable<ITestSource>;

const SourceTable& SourceDispatch() {
    static const SourceTable table(
        IID_ITestSource, "ITestSource",
        {SourceTable::Method<&ITestSource::Fire>("Fire", 1, {"start", "final"})});
    return table;
}

std::shared_ptr<const morvane::com::InterfaceDescription> EventsDescription() {
    static const auto d = morvane::com::ShareDescription(
        morvane::com::InterfaceDescription{IID__ITestEvents,
                                           "_ITestEvents",
                                           true,
                                           {{"Progress",
                                             DISPID_Progress,
                                             morvane::com::MemberKind::Method,
                                             {{"State", VT_I2 | VT_BYREF, false}}}}});
    return d;
}

class CTestSource final
    : public Object<CTestSource, ITestSource, IConnectionPointContainer, IProvideClassInfo> {
public:
    MORVANE_COM_DISPATCH(SourceDispatch())

    HRESULT Fire(int16_t start, int16_t* final) override {
        // The state is a member, so the by-reference argument stays valid while the sinks run, and
        // their writes to it land here.
        state_ = start;
        morvane::com::Variant arg = morvane::com::Variant::ByRef(&state_);
        // Each connected sink is invoked with the one by-reference argument. Per the interface, hr
        // is the first sink failure, or S_OK.
        HRESULT hr = events_.InvokeEach(DISPID_Progress, {&arg});
        // final is optional, and the state is updated even when it is null.
        if (final)
            *final = state_;
        return hr;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        // The out pointer is cleared before returning the failure.
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        // Only the events point is offered; other interface ids get the helper's failure.
        return morvane::com::FindConnectionPoint({&events_}, riid, ppCP);
    }

    HRESULT GetClassInfo(ITypeInfo** ppTI) override {
        try {
            morvane::com::ClassDescription d{CLSID_TestSource, "CTestSource", {}};
            d.interfaces.push_back({SourceDispatch().Description(), IMPLTYPEFLAG_FDEFAULT});
            d.interfaces.push_back(
                {EventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE});
            return morvane::com::CreateClassTypeInfo(d, ppTI);
        } catch (...) {
            return morvane::com::HresultFromException();
        }
    }

private:
    int16_t state_ = 0;
    // The point belongs to this object and serves the _ITestEvents interface.
    morvane::com::ConnectionPoint events_{this, IID__ITestEvents, 4};
};

// The source is made through a creation function, as a class whose
// definition lives elsewhere would be.
HRESULT CreateTestSource(IUnknown* outer, REFIID iid, void** out) {
    // The source cannot be aggregated.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return morvane::com::CreateObject<CTestSource>(iid, out);
}

// The interfaces listed in the type library registration.
constexpr morvane::com::InterfaceRegistration kInterfaces[] = {
    {IID_ITestCalc, "ITestCalc"},
    {IID_ITestSource, "ITestSource"},
    {IID__ITestEvents, "_ITestEvents"},
};

const morvane::com::ModuleDescription& TestModule() {
    // Calc is created through its class type and Source through CreateTestSource, and both name
    // the same type library id. The runtime test resolves ProgIDs against these entries.
    static const morvane::com::ClassEntry classes[] = {
        morvane::com::ClassEntryOf<CTestCalc>({CLSID_TestCalc, "MorvaneTest.Calc.1",
                                               "MorvaneTest.Calc", "CTestCalc Object", "apartment",
                                               LIBID_MorvaneTest, LIBID_MorvaneTest}),
        morvane::com::FunctionClassEntry<&CreateTestSource>(
            {CLSID_TestSource, "MorvaneTest.Source.1", "MorvaneTest.Source", "CTestSource Object",
             "apartment", LIBID_MorvaneTest, LIBID_MorvaneTest}),
    };
    // Built once, on the first call, like the dispatch tables.
    static const morvane::com::ModuleDescription module{
        classes,
        morvane::com::AppIdRegistration{LIBID_MorvaneTest, "MorvaneTest",
                                        "libmorvane_com_testcomponent.so"},
        morvane::com::TypeLibRegistration{LIBID_MorvaneTest, 1, 0, "MorvaneTest", "", 0,
                                          kInterfaces},
    };
    return module;
}

} // namespace

// Exports the library's entry points, which are served from TestModule.
MORVANE_COM_EXPORTS(TestModule)

// For the tests: the library's own lock count, whatever DllCanUnloadNow says.
extern "C" [[gnu::visibility("default")]] int32_t TestComponentLockCount() {
    return morvane::com::ModuleLockCount();
}
