// Class creation through the registry: by CLSID and by ProgID, the errors
// for unknown and unregistered classes, reference counts, DllCanUnloadNow,
// unloading, and per-thread initialisation.
#include <gtest/gtest.h>

#include <thread>

#include <dlfcn.h>

#include "platform/com/comptr.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/test_component.h"

using namespace morvane::com;

namespace {

// The test component's own view of its lock count, through a second handle
// on the library the runtime loaded (no handle is kept: that would pin it).
HRESULT ComponentCanUnloadNow() {
    // RTLD_NOLOAD returns a handle only when the library is already loaded, so this never loads
    // it. The handle adds a reference, which the dlclose below drops again.
    void* handle = dlopen(TEST_COMPONENT, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return E_UNEXPECTED; // not loaded
    // A missing export gives E_FAIL. The handle held here keeps the library mapped until fn
    // returns.
    auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(handle);
    return hr;
}

bool ComponentLoaded() {
    void* handle = dlopen(TEST_COMPONENT, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

using RuntimeTest = test::ComponentTest;

TEST_F(RuntimeTest, CreatesRegisteredClassesByClsidAndByProgId) {
    const std::pair<const char16_t*, CLSID> progIds[] = {
        {u"MorvaneTest.Calc", CLSID_TestCalc},
        {u"MorvaneTest.Calc.1", CLSID_TestCalc},
        {u"morvanetest.source", CLSID_TestSource}, // key names ignore case
        {u"MorvaneTest.Source.1", CLSID_TestSource},
    };
    // Each ProgID, including the version-independent and lower-case forms, must resolve to the
    // CLSID of its class.
    for (auto [progId, expected] : progIds) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << BstrToUtf8(progId);
        EXPECT_EQ(clsid, expected);
    }

    ComPtr<ITestCalc> calc;
    ASSERT_EQ(CreateInstance(CLSID_TestCalc, calc), S_OK);
    int32_t sum = 0;
    ASSERT_EQ(calc->Add(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    // One identity for every interface of the object.
    ComPtr<IUnknown> viaCalc, viaDispatch;
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(calc.As(viaCalc), S_OK);
    ASSERT_EQ(calc.As(dispatch), S_OK);
    ASSERT_EQ(dispatch.As(viaDispatch), S_OK);
    EXPECT_EQ(viaCalc, viaDispatch);

    ComPtr<IUnknown> source;
    EXPECT_EQ(CoCreateInstance(CLSID_TestSource, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               source.PutVoid()),
              S_OK);
    // Loaded once for both classes.
    EXPECT_EQ(LoadedLibraryCount(), 1u);
}

TEST_F(RuntimeTest, UnknownAndUnregisteredClassesFail) {
    // A class registered to the library that the library does not serve.
    ClassRegistration missing{CLSID_TestMissing,     "MorvaneTest.Missing.1",
                              "MorvaneTest.Missing", "Missing",
                              "apartment",           std::nullopt,
                              std::nullopt};
    // Registers a class under the test library that the library's own class table does not list;
    // this is the CLASS_E_CLASSNOTAVAILABLE case below.
    ASSERT_EQ(RegisterClass(missing, TEST_COMPONENT), S_OK);
    // Classes whose registered library is absent, or is no component.
    const CLSID noFile = Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A31}");
    const CLSID notAComponent = Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A32}");
    // Points at absent.so in the fixture's registry folder, a file the test never creates.
    ASSERT_EQ(RegisterClass({noFile, "", "", "No file"}, (registryDir_ / "absent.so").string()),
              S_OK);
    // The runtime library itself loads but lacks DllGetClassObject, which gives
    // ERROR_PROC_NOT_FOUND.
    ASSERT_EQ(RegisterClass({notAComponent, "", "", "Not a component"}, COM_RUNTIME_LIBRARY), S_OK);

    struct Case {
        const char* what;
        CLSID clsid;
        uint32_t clsctx;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"never registered", Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9AFF}"), CLSCTX_ALL,
         IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"not served by its library", CLSID_TestMissing, CLSCTX_ALL, IID_IUnknown,
         CLASS_E_CLASSNOTAVAILABLE},
        {"library file absent", noFile, CLSCTX_ALL, IID_IUnknown,
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"library without DllGetClassObject", notAComponent, CLSCTX_ALL, IID_IUnknown,
         HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
        {"interface not offered", CLSID_TestCalc, CLSCTX_ALL, IID_ITestSource, E_NOINTERFACE},
        {"no in-process context", CLSID_TestCalc, CLSCTX_LOCAL_SERVER, IID_IUnknown,
         REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Starts non-null, so the check below shows that each failure writes null into the out
        // pointer rather than leaving it as it was.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.clsctx, c.iid, &out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }

    ComPtr<IUnknown> outer;
    ASSERT_EQ(CreateInstance(CLSID_TestCalc, outer), S_OK);
    void* out = nullptr;
    // Passing an outer unknown asks for aggregation, which the calculator refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, outer.get(), CLSCTX_ALL, IID_IUnknown, &out),
              CLASS_E_NOAGGREGATION);
    // A null out pointer gives E_POINTER.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr),
              E_POINTER);

    // Starts at a real CLSID, so each failed lookup is seen to reset it to CLSID_NULL.
    CLSID clsid = CLSID_TestCalc;
    // Unregistered, empty, path-like and slash-containing names must all fail with
    // CO_E_CLASSSTRING.
    const char16_t* badProgIds[] = {u"MorvaneTest.Unknown", u"", u"CLSID\\{x}",
                                    u"MorvaneTest/Calc"};
    for (const char16_t* progId : badProgIds) {
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING) << BstrToUtf8(progId);
        EXPECT_EQ(clsid, CLSID_NULL);
    }
    // A null ProgID is an argument error, distinct from a bad string.
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
}

TEST_F(RuntimeTest, LiveObjectsAndServerLocksKeepTheLibraryLoaded) {
    // The component must not be loaded before the first creation in this test.
    EXPECT_FALSE(ComponentLoaded());
    ComPtr<ITestCalc> calc;
    ASSERT_EQ(CreateInstance(CLSID_TestCalc, calc), S_OK);
    ASSERT_TRUE(ComponentLoaded());
    // While an object is alive the library reports S_FALSE.
    EXPECT_EQ(ComponentCanUnloadNow(), S_FALSE);
    // The ComPtr holds one reference, so AddRef returns 2 and Release brings it back to 1.
    EXPECT_EQ(calc->AddRef(), 2u);
    EXPECT_EQ(calc->Release(), 1u);
    // The live object must keep the library loaded through this sweep.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ComponentLoaded()); // still in use

    // Objects handed out by the object count too.
    ComPtr<ITestCalc> self;
    ASSERT_EQ(calc->get_Self(self.Put()), S_OK);
    // The references are now calc, self (the same object, from get_Self) and this AddRef, which
    // makes 3.
    EXPECT_EQ(calc->AddRef(), 3u);
    calc->Release();
    self.reset();
    calc.reset();
    // With both pointers released the object is gone and the library's lock count is zero.
    EXPECT_EQ(ComponentCanUnloadNow(), S_OK);

    // A server lock holds the library without any object.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        CoGetClassObject(CLSID_TestCalc, CLSCTX_ALL, nullptr, IID_IClassFactory, factory.PutVoid()),
        S_OK);
    // LockServer(1) raises the module lock, and releasing the factory afterwards leaves that lock
    // in place.
    ASSERT_EQ(factory->LockServer(1), S_OK);
    factory.reset();
    EXPECT_EQ(ComponentCanUnloadNow(), S_FALSE);
    CoFreeUnusedLibraries();
    ASSERT_TRUE(ComponentLoaded());
    ASSERT_EQ(
        CoGetClassObject(CLSID_TestCalc, CLSCTX_ALL, nullptr, IID_IClassFactory, factory.PutVoid()),
        S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    // Only one lock was taken, so the second unlock is rejected.
    EXPECT_EQ(factory->LockServer(0), E_UNEXPECTED); // more unlocks than locks
    factory.reset();
    EXPECT_EQ(ComponentCanUnloadNow(), S_OK);

    // Nothing holds the library now, so the sweep must unload it and the runtime's loaded-library
    // count must drop to 0.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ComponentLoaded());
    EXPECT_EQ(LoadedLibraryCount(), 0u);

    // Created again after unloading: loaded again.
    ASSERT_EQ(CreateInstance(CLSID_TestCalc, calc), S_OK);
    // Creating an object after unloading must load the library again.
    EXPECT_TRUE(ComponentLoaded());
}

TEST_F(RuntimeTest, TypeInformationOutlivesTheUnloadedLibrary) {
    ComPtr<ITypeInfo> info;
    {
        ComPtr<IDispatch> calc;
        ASSERT_EQ(CreateInstance(CLSID_TestCalc, calc), S_OK);
        ASSERT_EQ(calc->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    }
    // Only info still refers to the type information, and the object is gone, so the library can
    // unload.
    CoFreeUnusedLibraries();
    ASSERT_FALSE(ComponentLoaded());
    Bstr name;
    // The name is read after the library is unmapped, so the type information must hold its own
    // copy of the descriptions.
    ASSERT_EQ(info->GetDocumentation(DISPID_Swap, name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "Swap");
}

TEST_F(RuntimeTest, LastThreadLeavingUnloadsUnusedLibraries) {
    {
        ComPtr<ITestCalc> calc;
        ASSERT_EQ(CreateInstance(CLSID_TestCalc, calc), S_OK);
    }
    // The fixture already initialised this thread, so a second CoInitialize gives S_FALSE and
    // needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(), S_FALSE); // counted per thread
    CoUninitialize();
    EXPECT_TRUE(ComponentLoaded());
    CoUninitialize(); // the fixture's: the last initialised thread leaves
    // When the last initialised thread leaves, unused libraries are freed.
    EXPECT_FALSE(ComponentLoaded());
    CoUninitialize(); // one too many: ignored
    // S_OK here shows that the extra CoUninitialize left no count behind.
    ASSERT_EQ(CoInitialize(), S_OK);
}

TEST_F(RuntimeTest, ThreadsMustBeInitialisedToCreateObjects) {
    HRESULT without = S_OK;
    HRESULT with = E_FAIL;
    std::thread worker([&] {
        ComPtr<ITestCalc> calc;
        // The worker thread has no initialisation of its own, even though the test thread has one.
        without = CreateInstance(CLSID_TestCalc, calc);
        // After ComInit, the same creation on this thread must succeed.
        ComInit init;
        with = CreateInstance(CLSID_TestCalc, calc);
    });
    worker.join();
    EXPECT_EQ(without, CO_E_NOTINITIALIZED);
    EXPECT_EQ(with, S_OK);
}

} // namespace
