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
    Sink(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    MORVANE_COM_DISPATCH(table())

    HRESULT Progress(int16_t* state) {
        log_->push_back(name_ + ":" + std::to_string(*state));
        if (writeValue_)
            *state = *writeValue_;
        return result_;
    }

    std::optional<int16_t> writeValue_;
    HRESULT result_ = S_OK;

    uint32_t refs() {
        AddRef();
        return Release();
    }

private:
    static const DispatchTable<Sink>& table() {
        static const DispatchTable<Sink> t(
            IID__ITestEvents, "_ITestEvents",
            {DispatchTable<Sink>::method<&Sink::Progress>("Progress", DISPID_Progress, {"State"})},
            true);
        return t;
    }

    std::string name_;
    std::vector<std::string>* log_;
};

// An object without the event interface.
class NotASink final : public Object<NotASink, IDispatch> {
public:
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
        ASSERT_EQ(createInstance(CLSID_TestSource, source_), S_OK);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(source_.as(container), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(IID__ITestEvents, point_.put()), S_OK);
    }
    void TearDown() override {
        point_.reset();
        source_.reset();
        ComponentTest::TearDown();
    }

    ComPtr<Sink> makeSink(const std::string& name) {
        ComPtr<Sink> sink;
        EXPECT_EQ(makeObject(sink, name, &log_), S_OK);
        return sink;
    }
    uint32_t advise(const ComPtr<Sink>& sink) {
        uint32_t cookie = 0;
        EXPECT_EQ(point_->Advise(sink->identity(), &cookie), S_OK);
        return cookie;
    }
    int16_t fire(int16_t start, HRESULT expected = S_OK) {
        int16_t final = 0;
        EXPECT_EQ(source_->Fire(start, &final), expected);
        return final;
    }

    ComPtr<ITestSource> source_;
    ComPtr<IConnectionPoint> point_;
    std::vector<std::string> log_;
};

TEST_F(EventsTest, CookiesAreSlotNumbersAndFreedSlotsAreReused) {
    ComPtr<Sink> a = makeSink("a"), b = makeSink("b"), c = makeSink("c"), d = makeSink("d");
    EXPECT_EQ(advise(a), 1u);
    EXPECT_EQ(advise(b), 2u);
    EXPECT_EQ(advise(c), 3u);
    EXPECT_EQ(point_->Unadvise(2), S_OK);
    EXPECT_EQ(advise(d), 2u);
    fire(10);
    // Slot order, not advise order.
    EXPECT_EQ(log_, (std::vector<std::string>{"a:10", "d:10", "c:10"}));

    EXPECT_EQ(point_->Unadvise(2), S_OK);
    EXPECT_EQ(point_->Unadvise(2), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point_->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point_->Unadvise(99), CONNECT_E_NOCONNECTION);
}

TEST_F(EventsTest, SinksCanStopTheRunAndTheFirstFailureEndsTheEvent) {
    ComPtr<Sink> a = makeSink("a"), b = makeSink("b"), c = makeSink("c");
    advise(a);
    advise(b);
    advise(c);
    b->writeValue_ = -1; // asks to stop: later sinks see it
    EXPECT_EQ(fire(50), -1);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:50", "b:50", "c:-1"}));

    log_.clear();
    b->writeValue_.reset();
    b->result_ = E_FAIL;
    fire(60, E_FAIL);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:60", "b:60"}));
}

TEST_F(EventsTest, EventsCanBeFiredByName) {
    ComPtr<Sink> a = makeSink("a");
    advise(a);
    a->writeValue_ = 77;
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(source_.as(dispatch), S_OK);
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"Fire")};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    int16_t final = 0;
    VARIANT args[2] = {Variant::byRef(&final).release(), Variant(int16_t{5})};
    DISPPARAMS params{args, nullptr, 2, 0};
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(final, 77);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:5"}));
}

TEST_F(EventsTest, RefusesSinksWithoutTheEventInterfaceAndBeyondTheLimit) {
    ComPtr<IDispatch> stranger;
    ASSERT_EQ(createObject<NotASink>(stranger), S_OK);
    uint32_t cookie = 123;
    EXPECT_EQ(point_->Advise(stranger.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);

    // The test source accepts four sinks at a time.
    std::vector<ComPtr<Sink>> sinks;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(makeSink(std::to_string(i)));
        EXPECT_EQ(advise(sinks.back()), static_cast<uint32_t>(i + 1));
    }
    ComPtr<Sink> fifth = makeSink("5");
    EXPECT_EQ(point_->Advise(fifth->identity(), &cookie), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(point_->Unadvise(3), S_OK);
    EXPECT_EQ(point_->Advise(fifth->identity(), &cookie), S_OK);
    EXPECT_EQ(cookie, 3u);

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source_.as(container), S_OK);
    ComPtr<IConnectionPoint> other;
    EXPECT_EQ(container->FindConnectionPoint(IID_ITestCalc, other.put()), CONNECT_E_NOCONNECTION);
    IID iid{};
    ASSERT_EQ(point_->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID__ITestEvents);
}

TEST_F(EventsTest, TheConnectionHoldsOneReferenceAndThePointKeepsTheSource) {
    ComPtr<Sink> a = makeSink("a");
    EXPECT_EQ(a->refs(), 1u);
    uint32_t cookie = advise(a);
    EXPECT_EQ(a->refs(), 2u);
    ASSERT_EQ(point_->Unadvise(cookie), S_OK);
    EXPECT_EQ(a->refs(), 1u);

    // Releasing the source while the point is held keeps both alive.
    advise(a);
    source_.reset();
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(point_->GetConnectionPointContainer(container.put()), S_OK);
    ComPtr<ITestSource> again;
    ASSERT_EQ(container.as(again), S_OK);
    int16_t final = 0;
    EXPECT_EQ(again->Fire(3, &final), S_OK);
    EXPECT_EQ(log_, (std::vector<std::string>{"a:3"}));
    // The last reference to the source lets the sinks go.
    again.reset();
    container.reset();
    point_.reset();
    EXPECT_EQ(a->refs(), 1u);
}

} // namespace
