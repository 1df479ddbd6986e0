// Late binding through the table-driven IDispatch of the test component:
// name look-up, methods, properties, by-reference arguments, named
// arguments, conversions and errors; type information.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/test_component.h"

using namespace morvane::com;

namespace {

// Invoke with the arguments given first to last.
HRESULT Call(IDispatch* d, DISPID id, uint16_t flags, std::vector<VARIANT> argsInOrder,
             VARIANT* result = nullptr, uint32_t* argErr = nullptr) {
    // Invoke reads rgvarg from the last argument to the first, so the caller's order is reversed
    // here. For example, {Variant(2), Variant(3)} for Add becomes rgvarg {3, 2}, and index 0 holds
    // the last argument.
    std::vector<VARIANT> rgvarg(argsInOrder.rbegin(), argsInOrder.rend());
    // A property put must name its single value DISPID_PROPERTYPUT. params keeps the address of
    // put, so put has to live until Invoke returns.
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = flags & DISPATCH_PROPERTYPUT;
    // Puts carry exactly one named argument and every other call carries none.
    DISPPARAMS params{rgvarg.data(), isPut ? &put : nullptr, static_cast<uint32_t>(rgvarg.size()),
                      isPut ? 1u : 0u};
    // No EXCEPINFO is requested. When argErr is given, it receives the rgvarg index of a rejected
    // argument, not its position in argsInOrder.
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, argErr);
}

// Each test creates its own Calc through the ProgID, which works only after ComponentTest::SetUp
// has registered the component into the fresh registry folder.
class DispatchTest : public test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"MorvaneTest.Calc", &clsid), S_OK);
        ASSERT_EQ(CreateInstance(clsid, calc_), S_OK);
    }
    void TearDown() override {
        // The object is released before the base TearDown ends the runtime scope, so no live
        // reference outlasts the runtime.
        calc_.reset();
        ComponentTest::TearDown();
    }
    ComPtr<IDispatch> calc_;
};

TEST_F(DispatchTest, NamesResolveToDispatchIdsAndArgumentPositions) {
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"add"), const_cast<OLECHAR*>(u"SUM"),
                        const_cast<OLECHAR*>(u"a"), const_cast<OLECHAR*>(u"b")};
    DISPID ids[4] = {};
    // Names after the first resolve to argument positions of the member named first, counted from
    // 0 in declared order. Case does not matter: "add" finds Add and "SUM" finds an argument at
    // position 2.
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 4, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_Add);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], 1);

    // A property's argument name is known to both its get and its put.
    OLECHAR* property[] = {const_cast<OLECHAR*>(u"Name"), const_cast<OLECHAR*>(u"pVal")};
    // The property test asserts that one argument name, pVal, resolves for Name, at position 0.
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, property, 2, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_Name);
    EXPECT_EQ(ids[1], 0);

    OLECHAR* unknownArg[] = {const_cast<OLECHAR*>(u"Add"), const_cast<OLECHAR*>(u"c"),
                             const_cast<OLECHAR*>(u"b")};
    // One unknown argument name fails the whole call, but every name that can be resolved is still
    // filled in.
    EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, unknownArg, 3, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_Add);
    // "c" is not an argument of Add and gets DISPID_UNKNOWN, while "b" after it still gets its
    // position 1.
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], 1);

    OLECHAR* unknown[] = {const_cast<OLECHAR*>(u"Subtract"), const_cast<OLECHAR*>(u"a")};
    EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, unknown, 2, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
    // When the member itself is unknown, no argument name can be looked up, so every slot becomes
    // DISPID_UNKNOWN.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    // The riid must be IID_NULL. Passing the interface's own IID is refused.
    EXPECT_EQ(calc_->GetIDsOfNames(IID_ITestCalc, names, 1, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, MethodsReturnTheirRetvalAndConvertArguments) {
    Variant result;
    ASSERT_EQ(Call(calc_.get(), DISPID_Add, DISPATCH_METHOD, {Variant(2), Variant(3)}, &result),
              S_OK);
    // Add's result comes back through the result VARIANT as VT_I4: 2 + 3 = 5.
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 5);

    // Arguments of other types are converted to the declared ones.
    Variant text(" 40 ");
    // Method and property-get flags together are accepted for a method. The VT_I2 2 and the string
    // " 40 " are converted to Add's declared types, and the surrounding spaces are accepted: 2 +
    // 40 = 42.
    ASSERT_EQ(Call(calc_.get(), DISPID_Add, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                   {Variant(int16_t{2}), text}, result.Out()),
              S_OK);
    EXPECT_EQ(result.lVal, 42);

    // The index starts at 99 so the test can tell whether Invoke wrote it.
    uint32_t argErr = 99;
    Variant bad("forty");
    EXPECT_EQ(
        Call(calc_.get(), DISPID_Add, DISPATCH_METHOD, {Variant(1), bad}, result.Out(), &argErr),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u); // rgvarg index: the last argument comes first

    // A VARIANT argument is passed as it comes.
    ASSERT_EQ(Call(calc_.get(), DISPID_Describe, DISPATCH_METHOD, {Variant(2.5)}, result.Out()),
              S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrToUtf8(result.bstrVal), "2.5");
}

// One call that Invoke must reject. Its argCount arguments are all Variant(1).
struct CallError {
    const char* what;
    DISPID id;
    uint16_t flags;
    size_t argCount;
    HRESULT expected;
};

TEST_F(DispatchTest, WrongCallsGetTheirDispatchErrors) {
    const CallError cases[] = {
        {"too few arguments", DISPID_Add, DISPATCH_METHOD, 1, DISP_E_BADPARAMCOUNT},
        {"too many arguments", DISPID_Add, DISPATCH_METHOD, 4, DISP_E_BADPARAMCOUNT},
        {"unknown dispatch id", 77, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
        {"put on a method", DISPID_Add, DISPATCH_PROPERTYPUT, 1, DISP_E_MEMBERNOTFOUND},
        {"method call of a property", DISPID_Name, DISPATCH_METHOD, 0, DISP_E_MEMBERNOTFOUND},
    };
    for (const CallError& c : cases) {
        std::vector<VARIANT> args(c.argCount, Variant(1));
        Variant result;
        // c.what is streamed only when the expectation fails, so it names the case that failed.
        EXPECT_EQ(Call(calc_.get(), c.id, c.flags, args, &result), c.expected) << c.what;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // A direct Invoke that passes IID_ITestCalc as riid is refused with DISP_E_UNKNOWNINTERFACE.
    EXPECT_EQ(calc_->Invoke(DISPID_Add, IID_ITestCalc, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                            nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, PropertiesAreReadAndWritten) {
    // Call supplies the DISPID_PROPERTYPUT named argument that a put needs.
    ASSERT_EQ(Call(calc_.get(), DISPID_Name, DISPATCH_PROPERTYPUT, {Variant("Holiday")}), S_OK);
    Variant name;
    ASSERT_EQ(Call(calc_.get(), DISPID_Name, DISPATCH_PROPERTYGET, {}, &name), S_OK);
    EXPECT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(BstrToUtf8(name.bstrVal), "Holiday");

    // A VARIANT_BOOL property takes any number and gives VT_BOOL back.
    ASSERT_EQ(Call(calc_.get(), DISPID_Flag, DISPATCH_PROPERTYPUT, {Variant(1)}), S_OK);
    Variant flag;
    ASSERT_EQ(Call(calc_.get(), DISPID_Flag, DISPATCH_PROPERTYGET, {}, &flag), S_OK);
    EXPECT_EQ(flag.vt, VT_BOOL);
    // The 1 that was stored reads back as VARIANT_TRUE, not as 1.
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);

    // Interface results carry a new reference to the same object.
    Variant self;
    ASSERT_EQ(Call(calc_.get(), DISPID_Self, DISPATCH_PROPERTYGET, {}, &self), S_OK);
    ASSERT_EQ(self.vt, VT_DISPATCH);
    ComPtr<IUnknown> a, b;
    // Comparing the IUnknown pointers of both sides is COM's identity check: equal pointers mean
    // the Self property returned calc_'s own object.
    ASSERT_EQ(ComPtr<IDispatch>(self.pdispVal).As(a), S_OK);
    ASSERT_EQ(calc_.As(b), S_OK);
    EXPECT_EQ(a, b);
}

TEST_F(DispatchTest, ByReferenceArgumentsWriteIntoTheCallersStorage) {
    // The declared type: passed straight through.
    int16_t x = 1, y = 2;
    // Both int16_t arguments match Swap's declared type, so the values are exchanged in the
    // caller's variables.
    ASSERT_EQ(
        Call(calc_.get(), DISPID_Swap, DISPATCH_METHOD, {Variant::ByRef(&x), Variant::ByRef(&y)}),
        S_OK);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);

    // Another type by reference: converted in and back out.
    int32_t wide = 70000;
    int32_t small = 5;
    uint32_t argErr = 99;
    // int32_t references are converted to Swap's declared type on the way in. Because 70000 does
    // not fit, the call fails with DISP_E_OVERFLOW.
    EXPECT_EQ(Call(calc_.get(), DISPID_Swap, DISPATCH_METHOD,
                   {Variant::ByRef(&wide), Variant::ByRef(&small)}, nullptr, &argErr),
              DISP_E_OVERFLOW);
    // wide is the first argument, so after reversal its rgvarg index is 1.
    EXPECT_EQ(argErr, 1u);
    int32_t p = 7, q = 9;
    // Values that fit are converted in, swapped and converted back into the int32_t variables: 7
    // and 9 become 9 and 7.
    ASSERT_EQ(
        Call(calc_.get(), DISPID_Swap, DISPATCH_METHOD, {Variant::ByRef(&p), Variant::ByRef(&q)}),
        S_OK);
    EXPECT_EQ(p, 9);
    EXPECT_EQ(q, 7);

    // A VARIANT by reference receives a value of the declared type.
    Variant held(int32_t{3});
    double factor = 2.5;
    // Scale takes the factor first and the value second (position 1). held starts as VT_I4 3, and
    // 3 × 2.5 = 7.5 is written back as VT_R8.
    ASSERT_EQ(Call(calc_.get(), DISPID_Scale, DISPATCH_METHOD,
                   {Variant(factor), Variant::ByRef(static_cast<VARIANT*>(&held))}),
              S_OK);
    EXPECT_EQ(held.vt, VT_R8);
    EXPECT_DOUBLE_EQ(held.dblVal, 7.5);

    // [out] strings: into a BSTR and into an empty VARIANT.
    BSTR greeting = nullptr;
    ASSERT_EQ(Call(calc_.get(), DISPID_Greet, DISPATCH_METHOD,
                   {Variant("Ada"), Variant::ByRef(&greeting)}),
              S_OK);
    EXPECT_EQ(BstrToUtf8(greeting), "Hello, Ada");
    // The returned BSTR belongs to the caller, who must free it.
    SysFreeString(greeting);
    Variant out;
    // An empty VARIANT passed by reference comes back holding a VT_BSTR.
    ASSERT_EQ(Call(calc_.get(), DISPID_Greet, DISPATCH_METHOD,
                   {Variant("Bo"), Variant::ByRef(static_cast<VARIANT*>(&out))}),
              S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(BstrToUtf8(out.bstrVal), "Hello, Bo");

    // A by-value argument where a reference is declared would lose the result.
    EXPECT_EQ(Call(calc_.get(), DISPID_Swap, DISPATCH_METHOD, {Variant(int16_t{1}), Variant(2)}),
              DISP_E_TYPEMISMATCH);
    VARIANT nullRef;
    VariantInit(&nullRef);
    // The VARIANT is marked VT_I2 | VT_BYREF, but no pointer is assigned to it after VariantInit.
    nullRef.vt = VT_I2 | VT_BYREF;
    // Invoke answers E_POINTER for this VARIANT rather than writing through it.
    EXPECT_EQ(Call(calc_.get(), DISPID_Swap, DISPATCH_METHOD, {Variant::ByRef(&x), nullRef}),
              E_POINTER);
}

TEST_F(DispatchTest, NamedArgumentsTakeThePositionsTheirNamesResolveTo) {
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"Greet"), const_cast<OLECHAR*>(u"greeting"),
                        const_cast<OLECHAR*>(u"who")};
    DISPID ids[3];
    // ids[0] is Greet, and ids[1] and ids[2] are the positions of "greeting" and "who".
    ASSERT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), S_OK);
    BSTR greeting = nullptr;
    Variant who("Named");
    // Named arguments in any order: greeting first, then who.
    VARIANT rgvarg[2] = {Variant::ByRef(&greeting).release(), who};
    DISPID named[2] = {ids[1], ids[2]};
    // cArgs and cNamedArgs are both 2, so every argument is named.
    DISPPARAMS params{rgvarg, named, 2, 2};
    ASSERT_EQ(calc_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                            nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(BstrToUtf8(greeting), "Hello, Named");
    SysFreeString(greeting);

    // A missing argument with named ones is not optional; an unknown position is not found.
    DISPPARAMS onlyWho{&rgvarg[1], &named[1], 1, 1};
    EXPECT_EQ(calc_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &onlyWho,
                            nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    DISPID wrong = 5;
    uint32_t argErr = 99;
    // Position 5 is not a parameter of Greet.
    DISPPARAMS badName{&rgvarg[1], &wrong, 1, 1};
    EXPECT_EQ(calc_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &badName,
                            nullptr, nullptr, &argErr),
              DISP_E_PARAMNOTFOUND);
    // argErr names index 0 of rgvarg, the argument that carried the unknown position.
    EXPECT_EQ(argErr, 0u);
}

TEST_F(DispatchTest, InvokeReturnsTheMembersOwnResult) {
    Variant result;
    // Fail returns the HRESULT it is given. Failure codes and S_FALSE pass through unchanged, and
    // S_FALSE is not turned into S_OK.
    EXPECT_EQ(Call(calc_.get(), DISPID_Fail, DISPATCH_METHOD, {Variant(E_ACCESSDENIED)}, &result),
              E_ACCESSDENIED);
    EXPECT_EQ(Call(calc_.get(), DISPID_Fail, DISPATCH_METHOD, {Variant(S_FALSE)}, &result),
              S_FALSE);
}

TEST_F(DispatchTest, TypeInformationDescribesTheInterfaceAndTheClass) {
    uint32_t count = 0;
    ASSERT_EQ(calc_->GetTypeInfoCount(&count), S_OK);
    // A count of 1 means only index 0 is valid for GetTypeInfo.
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(calc_->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_ITestCalc);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // The interface's type info lists 11 functions.
    EXPECT_EQ(attr->cFuncs, 11);
    info->ReleaseTypeAttr(attr);
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"Scale"), const_cast<OLECHAR*>(u"value")};
    DISPID ids[2];
    // ITypeInfo::GetIDsOfNames takes no riid and no locale. "value" is Scale's second argument, at
    // position 1.
    ASSERT_EQ(info->GetIDsOfNames(names, 2, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_Scale);
    EXPECT_EQ(ids[1], 1);
    Bstr name;
    // MEMBERID_NIL asks for the documentation of the type itself rather than one of its members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "ITestCalc");
    BSTR memberNames[4] = {};
    uint32_t got = 0;
    // GetNames yields the member name followed by its argument names. For Greet that is 3 names,
    // with "greeting" third, and the caller frees each one.
    ASSERT_EQ(info->GetNames(DISPID_Greet, memberNames, 4, &got), S_OK);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(BstrToUtf8(memberNames[0]), "Greet");
    EXPECT_EQ(BstrToUtf8(memberNames[2]), "greeting");
    for (uint32_t i = 0; i < got; ++i)
        SysFreeString(memberNames[i]);
    // Index 1 is past the single type info that was counted.
    EXPECT_EQ(calc_->GetTypeInfo(1, LOCALE_USER_DEFAULT, info.Put()), DISP_E_BADINDEX);

    ComPtr<IProvideClassInfo> provider;
    ASSERT_EQ(calc_.As(provider), S_OK);
    ComPtr<ITypeInfo> classInfo;
    // The class info describes the coclass that names calc_'s class ID.
    ASSERT_EQ(provider->GetClassInfo(classInfo.Put()), S_OK);
    ASSERT_EQ(classInfo->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, CLSID_TestCalc);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->cImplTypes, 1);
    classInfo->ReleaseTypeAttr(attr);
    HREFTYPE ref = 0;
    int32_t flags = 0;
    // Implementation 0 is the default interface, and its HREFTYPE resolves to ITestCalc's type
    // info.
    ASSERT_EQ(classInfo->GetRefTypeOfImplType(0, &ref), S_OK);
    ASSERT_EQ(classInfo->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    ComPtr<ITypeInfo> itf;
    ASSERT_EQ(classInfo->GetRefTypeInfo(ref, itf.Put()), S_OK);
    ASSERT_EQ(itf->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Utf8(), "ITestCalc");
    // cImplTypes is 1, so index 1 is not found.
    EXPECT_EQ(classInfo->GetImplTypeFlags(1, &flags), TYPE_E_ELEMENTNOTFOUND);
}

} // namespace
