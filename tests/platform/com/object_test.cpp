// The object base in-process: the QueryInterface table over an interface
// hierarchy, extra interfaces, failing construction, and a class that
// offers no late binding at all (an empty dispatch table).
#include <gtest/gtest.h>

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

using namespace morvane::com;

namespace {

// Two IIDs form a chain: ISquare derives from IShape, which derives from IDispatch.
struct IShape : IDispatch {
    virtual HRESULT get_Sides(int32_t* pVal) = 0;
};
MORVANE_INTERFACE_ID(IShape, "{6E0F5A11-2B7C-4D93-8C1E-5A0B9D3F7E01}")

struct ISquare : IShape {
    virtual HRESULT get_Edge(double* pVal) = 0;
};
MORVANE_INTERFACE_ID(ISquare, "{6E0F5A11-2B7C-4D93-8C1E-5A0B9D3F7E02}")

// Answered through QueryExtra only.
inline constexpr IID IID_Extra = Guid("{6E0F5A11-2B7C-4D93-8C1E-5A0B9D3F7E03}");

const DispatchTable<ISquare>& NoLateBinding() {
    // The table has no entries, so GetIDsOfNames and Invoke find nothing.
    static const DispatchTable<ISquare> table(IID_ISquare, "ISquare", {});
    return table;
}

// Inherited<IShape> makes QueryInterface answer the base interface IShape as well as ISquare.
class Square final : public Object<Square, ISquare, Inherited<IShape>> {
public:
    explicit Square(bool failConstruction = false) : fail_(failConstruction) {}
    // A failure here makes CreateObject fail with that code.
    // LiveObjectsHoldTheModuleAndFailedConstructionLeavesNothing expects E_ACCESSDENIED.
    HRESULT FinalConstruct() { return fail_ ? E_ACCESSDENIED : S_OK; }
    // Called for IIDs outside the listed interfaces. Every other IID gets E_NOINTERFACE.
    HRESULT QueryExtra(REFIID iid, void** out) {
        if (iid != IID_Extra)
            return E_NOINTERFACE;
        *out = static_cast<IShape*>(this);
        return S_OK;
    }

    MORVANE_COM_DISPATCH(NoLateBinding())
    HRESULT get_Sides(int32_t* pVal) override {
        *pVal = 4;
        return S_OK;
    }
    HRESULT get_Edge(double* pVal) override {
        *pVal = 1.5;
        return S_OK;
    }

private:
    bool fail_;
};

TEST(ObjectTest, AnswersEveryInterfaceOfItsHierarchyWithOneIdentity) {
    ComPtr<ISquare> square;
    ASSERT_EQ(CreateObject<Square>(square), S_OK);
    ComPtr<IShape> shape;
    ComPtr<IDispatch> dispatch;
    ComPtr<IUnknown> unknown, extra;
    ASSERT_EQ(square.As(shape), S_OK);
    ASSERT_EQ(square.As(dispatch), S_OK);
    ASSERT_EQ(square.As(unknown), S_OK);
    // IID_Extra is answered by QueryExtra, and the pointer it returns counts as one of the
    // references below.
    ASSERT_EQ(square.QueryInterface(IID_Extra, extra), S_OK);
    int32_t sides = 0;
    ASSERT_EQ(shape->get_Sides(&sides), S_OK);
    EXPECT_EQ(sides, 4);
    ComPtr<IUnknown> again;
    // Querying IUnknown through shape gives the same pointer as through square, so the object has
    // one identity.
    ASSERT_EQ(shape.As(again), S_OK);
    EXPECT_EQ(again, unknown);
    EXPECT_EQ(square->AddRef(), 7u); // square, shape, dispatch, unknown, extra, again + 1
    square->Release();
    ComPtr<IClassFactory> none;
    // The class does not list IClassFactory.
    EXPECT_EQ(square.As(none), E_NOINTERFACE);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(square->QueryInterface(IID_ISquare, nullptr), E_POINTER);
}

TEST(ObjectTest, LiveObjectsHoldTheModuleAndFailedConstructionLeavesNothing) {
    const int32_t before = ModuleLockCount();
    ComPtr<ISquare> square;
    // The failed construction leaves square empty and the module lock count where it was.
    EXPECT_EQ(CreateObject<Square>(square, true), E_ACCESSDENIED);
    EXPECT_FALSE(square);
    EXPECT_EQ(ModuleLockCount(), before);
    ASSERT_EQ(CreateObject<Square>(square), S_OK);
    // Each live object adds one to the module lock count, and releasing it takes that one away.
    EXPECT_EQ(ModuleLockCount(), before + 1);
    square.reset();
    EXPECT_EQ(ModuleLockCount(), before);

    ComPtr<Square> direct;
    // MakeObject gives a pointer to the concrete class, so methods can be called without going
    // through an interface.
    ASSERT_EQ(MakeObject(direct), S_OK);
    double edge = 0;
    EXPECT_EQ(direct->get_Edge(&edge), S_OK);
    EXPECT_EQ(edge, 1.5);
}

TEST(ObjectTest, AnEmptyTableOffersNoLateBinding) {
    ComPtr<IDispatch> dispatch;
    // This overload takes an IID and a void** instead of a typed ComPtr.
    ASSERT_EQ(CreateObject<Square>(IID_IDispatch, dispatch.PutVoid()), S_OK);
    // The names include IUnknown's own method, and none of them resolves through the empty table.
    for (const char16_t* name : {u"Sides", u"Edge", u"QueryInterface"}) {
        OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
                  DISP_E_UNKNOWNNAME);
        EXPECT_EQ(id, DISPID_UNKNOWN);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // No dispatch ID at all, including 0, is found.
    for (DISPID id : {0, 1, 2, 104}) {
        Variant result;
        EXPECT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                                   DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                   nullptr),
                  DISP_E_MEMBERNOTFOUND);
    }
}

// A table whose names do not match the signature is a mistake found when the
// table is first built, and Invoke reports it instead of crashing.
class Miscounted final : public Object<Miscounted, IShape> {
public:
    MORVANE_COM_DISPATCH(Table())
    HRESULT get_Sides(int32_t* pVal) override {
        *pVal = 3;
        return S_OK;
    }

private:
    static const DispatchTable<IShape>& Table() {
        static const DispatchTable<IShape> t(
            IID_IShape, "IShape",
            {DispatchTable<IShape>::PropertyGet<&IShape::get_Sides>("Sides", 1, {"a", "b"})});
        return t;
    }
};

TEST(ObjectTest, AMiscountedTableIsReportedNotCalled) {
    ComPtr<IShape> shape;
    ASSERT_EQ(CreateObject<Miscounted>(shape), S_OK);
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"Sides")};
    DISPID id = 0;
    // The mismatch surfaces as E_FAIL when the table is used.
    EXPECT_EQ(shape->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), E_FAIL);
}

} // namespace
