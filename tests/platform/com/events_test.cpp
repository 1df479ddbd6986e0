// Events through the connection point of the test component's source class:
// cookies, slot order, stopping at the first failing sink, writing back
// through the by-reference state, and the CONNECT_E errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/test_component.h"

using namespace morvane::com;

namespace {

// An event sink built with the same table helper: Progress(short* State).
class Sink final : public Object<Sink, _ITestEvents> {
public:
    // log_ is not owned. It points at the fixture's vector, which must outlive every sink made by
    // MakeSink.
    Sink(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    MORVANE_COM_DISPATCH(Table())

    HRESULT Progress(int16_t* state) {
        // Each call records "name:state" before changing anything, so the log shows the value this
        // sink received.
        log_->push_back(name_ + ":" + std::to_string(*state));
        if (writeValue_)
            *state = *writeValue_;
        // A failing result ends the event; see the second part of
        // SinksCanStopTheRunAndTheFirstFailureEndsTheEvent.
        return result_;
    }

    std::optional<int16_t> writeValue_;
    HRESULT result_ = S_OK;

    // AddRef then Release leaves the count unchanged. Because Release returns the new count, this
    // reports the current number of references.
    uint32_t Refs() {
        AddRef();
        return Release();
    }

private:
    static const DispatchTable<Sink>& Table() {
        // A single entry maps Progress to DISPID_Progress, with its one argument named "State".
        static const DispatchTable<Sink> t(
            IID__ITestEvents, "_ITestEvents",
            {DispatchTable<Sink>::Method<&Sink::Progress>("Progress", DISPID_Progress, {"State"})},
            true);
        return t;
    }

    std::string name_;
    std::vector<std::string>* log_;
};

// An object without the event interface.
class NotASink final : public Object<NotASink, IDispatch> {
public:
    // NotASink answers IDispatch but not _ITestEvents. It exists only to be refused by Advise, so
    // none of its methods do anything.
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                   uint32_t*) override {
        return E_NOTIMPL;
    }
};

class EventsTest : public test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // Every test starts with a new source and its _ITestEvents connection point.
        ASSERT_EQ(CreateInstance(CLSID_TestSource, source_), S_OK);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(source_.As(container), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(IID__ITestEvents, point_.Put()), S_OK);
    }
    void TearDown() override {
        // The point and the source are released before the runtime ends in the base TearDown.
        point_.reset();
        source_.reset();
        ComponentTest::TearDown();
    }

    ComPtr<Sink> MakeSink(const std::string& name) {
        ComPtr<Sink> sink;
        EXPECT_EQ(MakeObject(sink, name, &log_), S_OK);
        return sink;
    }
    uint32_t Advise(const ComPtr<Sink>& sink) {
        uint32_t cookie = 0;
        EXPECT_EQ(point_->Advise(sink->Identity(), &cookie), S_OK);
        return cookie;
    }
    // Fire returns the state after the last sink called ran, and checks the HRESULT the source
    // returned.
    int16_t Fire(int16_t start, HRESULT expected = S_OK) {
        int16_t final = 0;
        EXPECT_EQ(source_->Fire(start, &final), expected);
        return final;
    }

    ComPtr<ITestSource> source_;
    ComPtr<IConnectionPoint> point_;
    std::vector<std::string> log_;
};

TEST_F(EventsTest, CookiesAreSlotNumbersAndFreedSlotsAreReused) {
    ComPtr<Sink> a = MakeSink("a"), b = MakeSink("b"), c = MakeSink("c"), d = MakeSink("d");
    // Cookies are slot numbers starting at 1.
    EXPECT_EQ(Advise(a), 1u);
    EXPECT_EQ(Advise(b), 2u);
    EXPECT_EQ(Advise(c), 3u);
    EXPECT_EQ(point_->Unadvise(2), S_OK);
    // After slot 2 is freed, the next Advise takes it again.
    EXPECT_EQ(Advise(d), 2u);
    // Sinks are called by slot, so d in slot 2 runs before c in slot 3.
    Fire(10);
    // Slot order, not advise order.
    EXPECT_EQ(log_, (std::vector<std::string>{"a:10", "d:10", "c:10"}));

    EXPECT_EQ(point_->Unadvise(2), S_OK);
    // An already-freed slot, cookie 0 and a cookie beyond any slot all give
    // CONNECT_E_NOCONNECTION.
    EXPECT_EQ(point_->Unadvise(2), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point_->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point_->Unadvise(99), CONNECT_E_NOCONNECTION);
}

TEST_F(EventsTest, SinksCanStopTheRunAndTheFirstFailureEndsTheEvent) {
    ComPtr<Sink> a = MakeSink("a"), b = MakeSink("b"), c = MakeSink("c");
    Advise(a);
    Advise(b);
    Advise(c);
    b->writeValue_ = -1; // asks to stop: later sinks see it
    // Fire's result is the -1 that b wrote.
    EXPECT_EQ(Fire(50), -1);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:50", "b:50", "c:-1"}));

    log_.clear();
    b->writeValue_.reset();
    b->result_ = E_FAIL;
    // b's E_FAIL ends the event, so c is never called and Fire returns E_FAIL.
    Fire(60, E_FAIL);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:60", "b:60"}));
}

TEST_F(EventsTest, EventsCanBeFiredByName) {
    ComPtr<Sink> a = MakeSink("a");
    Advise(a);
    a->writeValue_ = 77;
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(source_.As(dispatch), S_OK);
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"Fire")};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    int16_t final = 0;
    // rgvarg holds the arguments last to first: index 0 is the by-reference final and index 1 is
    // the start value 5. The sink's 77 reaches final.
    VARIANT args[2] = {Variant::ByRef(&final).release(), Variant(int16_t{5})};
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(final, 77);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:5"}));
}

TEST_F(EventsTest, RefusesSinksWithoutTheEventInterfaceAndBeyondTheLimit) {
    ComPtr<IDispatch> stranger;
    ASSERT_EQ(CreateObject<NotASink>(stranger), S_OK);
    uint32_t cookie = 123;
    EXPECT_EQ(point_->Advise(stranger.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    // A refused Advise resets the cookie from 123 to 0.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);

    // The test source accepts four sinks at a time.
    std::vector<ComPtr<Sink>> sinks;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(MakeSink(std::to_string(i)));
        // Four sinks fill slots 1 to 4 in order.
        EXPECT_EQ(Advise(sinks.back()), static_cast<uint32_t>(i + 1));
    }
    ComPtr<Sink> fifth = MakeSink("5");
    EXPECT_EQ(point_->Advise(fifth->Identity(), &cookie), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(point_->Unadvise(3), S_OK);
    // Once slot 3 is freed, the fifth sink is accepted and gets cookie 3.
    EXPECT_EQ(point_->Advise(fifth->Identity(), &cookie), S_OK);
    EXPECT_EQ(cookie, 3u);

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source_.As(container), S_OK);
    ComPtr<IConnectionPoint> other;
    // The source has no connection point for an interface it does not fire.
    EXPECT_EQ(container->FindConnectionPoint(IID_ITestCalc, other.Put()), CONNECT_E_NOCONNECTION);
    IID iid{};
    ASSERT_EQ(point_->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID__ITestEvents);
}

TEST_F(EventsTest, TheConnectionHoldsOneReferenceAndThePointKeepsTheSource) {
    ComPtr<Sink> a = MakeSink("a");
    EXPECT_EQ(a->Refs(), 1u);
    uint32_t cookie = Advise(a);
    // Advising adds exactly one reference to the sink, and Unadvise takes it away again.
    EXPECT_EQ(a->Refs(), 2u);
    ASSERT_EQ(point_->Unadvise(cookie), S_OK);
    EXPECT_EQ(a->Refs(), 1u);

    // Releasing the source while the point is held keeps both alive.
    Advise(a);
    source_.reset();
    ComPtr<IConnectionPointContainer> container;
    // The point hands back its container, and the source object answers as ITestSource again.
    ASSERT_EQ(point_->GetConnectionPointContainer(container.Put()), S_OK);
    ComPtr<ITestSource> again;
    ASSERT_EQ(container.As(again), S_OK);
    int16_t final = 0;
    EXPECT_EQ(again->Fire(3, &final), S_OK);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:3"}));
    // The last reference to the source lets the sinks go.
    again.reset();
    container.reset();
    point_.reset();
    // Once the point, the container and the source are all released, the connection drops its
    // reference, leaving only a.
    EXPECT_EQ(a->Refs(), 1u);
}

} // namespace
