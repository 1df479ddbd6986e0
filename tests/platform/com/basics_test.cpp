// HRESULT names, GUID text, BSTR and VARIANT handling, the smart pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/error_description.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

using namespace morvane::com;

namespace {

// One row: an HRESULT constant, its expected 32-bit value and the name HresultName should give for
// it.
struct NamedCode {
    HRESULT hr;
    uint32_t number;
    const char* name;
};

TEST(HresultTest, ConstantsHaveTheirWindowsNumbersAndNames) {
    const NamedCode cases[] = {
        {S_OK, 0x0, "S_OK"},
        {S_FALSE, 0x1, "S_FALSE"},
        {E_NOTIMPL, 0x80004001, "E_NOTIMPL"},
        {E_NOINTERFACE, 0x80004002, "E_NOINTERFACE"},
        {E_POINTER, 0x80004003, "E_POINTER"},
        {E_FAIL, 0x80004005, "E_FAIL"},
        {E_OUTOFMEMORY, 0x8007000E, "E_OUTOFMEMORY"},
        {E_INVALIDARG, 0x80070057, "E_INVALIDARG"},
        {CLASS_E_NOAGGREGATION, 0x80040110, "CLASS_E_NOAGGREGATION"},
        {CLASS_E_CLASSNOTAVAILABLE, 0x80040111, "CLASS_E_CLASSNOTAVAILABLE"},
        {REGDB_E_CLASSNOTREG, 0x80040154, "REGDB_E_CLASSNOTREG"},
        {CONNECT_E_NOCONNECTION, 0x80040200, "CONNECT_E_NOCONNECTION"},
        {CONNECT_E_ADVISELIMIT, 0x80040201, "CONNECT_E_ADVISELIMIT"},
        {CONNECT_E_CANNOTCONNECT, 0x80040202, "CONNECT_E_CANNOTCONNECT"},
        {DISP_E_UNKNOWNNAME, 0x80020006, "DISP_E_UNKNOWNNAME"},
        {DISP_E_MEMBERNOTFOUND, 0x80020003, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_TYPEMISMATCH, 0x80020005, "DISP_E_TYPEMISMATCH"},
        {DISP_E_BADPARAMCOUNT, 0x8002000E, "DISP_E_BADPARAMCOUNT"},
        {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), 0x8007007E,
         "HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)"},
    };
    // For every known code, HresultName and HresultText give the same name, and the constant has
    // the expected bit pattern.
    for (const NamedCode& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(c.hr), c.number) << c.name;
        EXPECT_STREQ(HresultName(c.hr), c.name);
        EXPECT_EQ(HresultText(c.hr), c.name);
    }
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    // For a code not in the name table, HresultName gives a fixed placeholder, while HresultText
    // falls back to "0x" and eight uppercase hex digits.
    EXPECT_STREQ(HresultName(static_cast<HRESULT>(0x8004D00A)), "unknown HRESULT");
    EXPECT_EQ(HresultText(static_cast<HRESULT>(0x8004D00A)), "0x8004D00A");
}

// ComBoundary runs the body and turns the outcome into an HRESULT. A returned code passes through
// and a body returning nothing gives S_OK. std::bad_alloc becomes E_OUTOFMEMORY, and any other
// exception becomes E_FAIL, even a thrown int.
TEST(HresultTest, ComBoundaryGivesTheBodysCodeOrTheExceptionsCode) {
    EXPECT_EQ(ComBoundary([] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(ComBoundary([] { return E_INVALIDARG; }), E_INVALIDARG);
    int ran = 0;
    EXPECT_EQ(ComBoundary([&] { ++ran; }), S_OK);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ComBoundary([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(ComBoundary([]() -> HRESULT { throw std::runtime_error("x"); }), E_FAIL);
    EXPECT_EQ(ComBoundary([] { throw 42; }), E_FAIL);
}

// Guid is constexpr, so this parse happens at compile time. The static_asserts check the split: 8
// hex digits to Data1, 4 to Data2, 4 to Data3, and the last 16 digits to the 8 bytes of Data4 in
// order.
constexpr GUID kLibId = Guid("{AF9A9A41-7435-4727-92F8-373DEA0F6218}");
static_assert(kLibId.Data1 == 0xAF9A9A41 && kLibId.Data2 == 0x7435 && kLibId.Data3 == 0x4727);
static_assert(kLibId.Data4[0] == 0x92 && kLibId.Data4[7] == 0x18);

TEST(GuidTest, ParsesAndPrintsTheBracedForm) {
    const std::pair<const char*, const char*> valid[] = {
        {"{AF9A9A41-7435-4727-92F8-373DEA0F6218}", "{AF9A9A41-7435-4727-92F8-373DEA0F6218}"},
        {"{af9a9a41-7435-4727-92f8-373dea0f6218}", "{AF9A9A41-7435-4727-92F8-373DEA0F6218}"},
        {"AF9A9A41-7435-4727-92F8-373DEA0F6218", "{AF9A9A41-7435-4727-92F8-373DEA0F6218}"},
        {"{00000000-0000-0000-C000-000000000046}", "{00000000-0000-0000-C000-000000000046}"},
    };
    // Braces are optional on input and lowercase is accepted, but ToString always prints uppercase
    // in braces.
    for (auto [text, printed] : valid) {
        auto g = ParseGuid(text);
        ASSERT_TRUE(g) << text;
        EXPECT_EQ(ToString(*g), printed);
    }
    EXPECT_EQ(*ParseGuid("{AF9A9A41-7435-4727-92F8-373DEA0F6218}"), kLibId);
    EXPECT_NE(kLibId, IID_NULL);
    EXPECT_EQ(ToString(IID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, RejectsMalformedText) {
    const char* invalid[] = {
        "",
        "{}",
        "{AF9A9A41-7435-4727-92F8-373DEA0F621}",   // one digit short
        "{AF9A9A41-7435-4727-92F8-373DEA0F62189}", // one digit long
        "{AF9A9A41-7435-4727-92F8-373DEA0F621G}",  // not hex
        "{AF9A9A41_7435-4727-92F8-373DEA0F6218}",  // wrong separator
        "(AF9A9A41-7435-4727-92F8-373DEA0F6218)",  // wrong braces
        "{AF9A9A41-7435-4727-92F8-373DEA0F6218",   // unbalanced
    };
    for (const char* text : invalid)
        EXPECT_FALSE(ParseGuid(text)) << text;
    // ParseGuid reports bad text with an empty optional, while Guid throws std::invalid_argument.
    EXPECT_THROW(Guid("not a guid"), std::invalid_argument);
}

TEST(BstrTest, HoldsLengthPrefixedZeroTerminatedUnits) {
    // The literal holds five units and a terminator; SysAllocStringLen copies all five, embedded
    // zero included.
    const char16_t text[] = u"ab\0cd";
    BSTR b = SysAllocStringLen(text, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u); // the embedded zero counts
    EXPECT_EQ(SysStringByteLen(b), 10u);
    uint32_t prefix;
    // The four bytes just before the returned pointer hold the length in bytes (5 units * 2 = 10),
    // not in units.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(b[5], u'\0');
    SysFreeString(b);

    BSTR s = SysAllocString(u"Vobrix");
    EXPECT_EQ(SysStringLen(s), 6u);
    EXPECT_EQ(BstrToUtf8(s), "Vobrix");
    SysFreeString(s);

    // With a null source, the three units are allocated zeroed; index 3 is the terminator.
    BSTR zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], 0);
    SysFreeString(zeros);

    // Null is handled throughout: no string is allocated, its length is 0, freeing it does nothing
    // and it converts to "".
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(BstrToUtf8(nullptr), "");
}

TEST(BstrTest, ConvertsUtf8AtTheEdges) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"Holiday", u"Holiday"},
        {"Caf\xC3\xA9", u"Caf\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
    };
    // Each case must round-trip: UTF-8 into a BSTR gives the expected units, and back gives the
    // same bytes.
    for (const auto& [utf8, utf16] : cases) {
        BSTR b = BstrFromUtf8(utf8);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::u16string(b, SysStringLen(b)), utf16);
        EXPECT_EQ(BstrToUtf8(b), utf8);
        SysFreeString(b);
    }
    // File names are bytes: what is not valid UTF-8 travels as lone
    // surrogates and comes back as the same bytes, through a BSTR too.
    const std::pair<std::string, std::u16string> paths[] = {
        {"a\xFF"
         "b",
         u"a\xDCFF"
         u"b"},
        {"\xE6\x97", u"\xDCE6\xDC97"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"}, // overlong
        {"/v/caf\xE9.avi", u"/v/caf\xDCE9.avi"},
    };
    // Each byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus that byte, for
    // example 0xFF becomes 0xDCFF, and converting back restores it. Bstr built from bytes and read
    // back through either path gives the same bytes.
    for (const auto& [bytes, utf16] : paths) {
        EXPECT_EQ(Utf8ToUtf16(bytes), utf16);
        Bstr b(bytes);
        EXPECT_EQ(b.Utf8(), bytes);
        EXPECT_EQ(BstrToUtf8(b.get()), bytes);
    }
    // A lone high surrogate is not one of those byte escapes, so Utf16ToUtf8 writes the three-byte
    // replacement character for it.
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
}

TEST(BstrTest, RaiiWrapperCopiesAndMoves) {
    Bstr a("Verdana");
    // Copying allocates a new BSTR, so the pointers differ; moving leaves the source null.
    Bstr b = a;
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b.Utf8(), "Verdana");
    Bstr c = std::move(a);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(c.Utf8(), "Verdana");
    // Copy hands out a separate BSTR that the caller must free.
    BSTR handed = c.Copy();
    EXPECT_EQ(BstrToUtf8(handed), "Verdana");
    SysFreeString(handed);
    // An empty text still allocates a non-null BSTR of length 0, while a default Bstr is null and
    // its Copy is nullptr.
    Bstr empty("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(Bstr().Copy(), nullptr);
}

// A bare object that counts its references.
class Counted final : public Object<Counted, IUnknown> {
public:
    // AddRef followed by Release returns the count as it stands, without changing it.
    uint32_t Refs() {
        AddRef();
        return Release();
    }
};

// The object starts at 1. Building a Variant from it adds one (2) and copying that Variant adds
// another (3). Clearing a by-reference Variant releases nothing, and leaving the block releases
// both Variants, back to 1.
TEST(VariantTest, ClearReleasesWhatTheValueOwns) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(CreateObject<Counted>(object), S_OK);
    auto* counted = static_cast<Counted*>(object.get());
    EXPECT_EQ(counted->Refs(), 1u);
    {
        Variant v(object.get());
        EXPECT_EQ(v.vt, VT_UNKNOWN);
        EXPECT_EQ(counted->Refs(), 2u);
        Variant copy = v;
        EXPECT_EQ(counted->Refs(), 3u);
        VARIANT byRef;
        VariantInit(&byRef);
        byRef.vt = VT_UNKNOWN | VT_BYREF;
        byRef.ppunkVal = &copy.punkVal;
        EXPECT_EQ(VariantClear(&byRef), S_OK); // a reference owns nothing
        EXPECT_EQ(counted->Refs(), 3u);
    }
    EXPECT_EQ(counted->Refs(), 1u);

    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = BstrFromUtf8("freed by VariantClear");
    EXPECT_EQ(VariantClear(&text), S_OK);
    // VariantClear frees the owned string and resets the type to VT_EMPTY.
    EXPECT_EQ(text.vt, VT_EMPTY);

    VARIANT bad;
    VariantInit(&bad);
    // VariantClear rejects a type number it does not know instead of guessing what the value owns.
    bad.vt = 0x00FF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

// One row: the source value, the target type, the expected result code and the value expected on
// success.
struct Conversion {
    Variant from;
    VARTYPE to;
    HRESULT hr;
    Variant expected;
};

// Only the union members of the types used in the cases are compared; for any other type only vt
// must match.
void ExpectSameValue(const VARIANT& a, const VARIANT& b) {
    ASSERT_EQ(a.vt, b.vt);
    switch (a.vt) {
    case VT_I2:
        EXPECT_EQ(a.iVal, b.iVal);
        break;
    case VT_I4:
        EXPECT_EQ(a.lVal, b.lVal);
        break;
    case VT_R8:
        EXPECT_DOUBLE_EQ(a.dblVal, b.dblVal);
        break;
    case VT_BOOL:
        EXPECT_EQ(a.boolVal, b.boolVal);
        break;
    case VT_BSTR:
        EXPECT_EQ(BstrToUtf8(a.bstrVal), BstrToUtf8(b.bstrVal));
        break;
    default:
        break;
    }
}

TEST(VariantTest, ChangeTypeConvertsBetweenNumbersTextAndBooleans) {
    int16_t shortValue = 7;
    // 40000 is above the 16-bit maximum of 32767, so it overflows. Halves round to even, giving 2
    // and 4. true converts to -1 and any nonzero number to true. Text is trimmed before parsing,
    // an empty Variant becomes 0, and a by-reference short is read through its pointer.
    const Conversion cases[] = {
        {Variant(int16_t{5}), VT_I4, S_OK, Variant(int32_t{5})},
        {Variant(int32_t{40000}), VT_I2, DISP_E_OVERFLOW, Variant()},
        {Variant(2.5), VT_I4, S_OK, Variant(int32_t{2})}, // halves round to even
        {Variant(3.5), VT_I4, S_OK, Variant(int32_t{4})},
        {Variant(int32_t{0}), VT_BOOL, S_OK, Variant(false)},
        {Variant(int32_t{3}), VT_BOOL, S_OK, Variant(true)},
        {Variant(true), VT_I4, S_OK, Variant(int32_t{-1})},
        {Variant(int32_t{42}), VT_BSTR, S_OK, Variant("42")},
        {Variant(0.25), VT_BSTR, S_OK, Variant("0.25")},
        {Variant(" 17 "), VT_I4, S_OK, Variant(int32_t{17})},
        {Variant("1.5"), VT_R8, S_OK, Variant(1.5)},
        {Variant("true"), VT_BOOL, S_OK, Variant(true)},
        {Variant("seventeen"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
        {Variant(), VT_I4, S_OK, Variant(int32_t{0})},
        {Variant::ByRef(&shortValue), VT_R8, S_OK, Variant(7.0)},
    };
    for (const Conversion& c : cases) {
        Variant out;
        HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr) << "from vt " << c.from.vt << " to " << c.to;
        // On failure the output must stay VT_EMPTY rather than hold a partial value.
        if (SUCCEEDED(hr))
            ExpectSameValue(out, c.expected);
        else
            EXPECT_EQ(out.vt, VT_EMPTY);
    }
    // In place: the old value is freed, the new one replaces it.
    Variant v("123");
    // Source and destination are the same Variant; the string is freed and the number takes its
    // place.
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);
}

// a holds 1 and copying into b makes 2; moving b into c leaves 2. CopyTo adds one (3), and Adopt
// takes it over without adding. As for the same interface adds one (4), while As for an
// unsupported interface fails and leaves none null. Leaving the block releases c, adopted and
// queried, back to 1.
TEST(ComPtrTest, HoldsExactlyOneReference) {
    ComPtr<IUnknown> a;
    ASSERT_EQ(CreateObject<Counted>(a), S_OK);
    auto* counted = static_cast<Counted*>(a.get());
    {
        ComPtr<IUnknown> b = a;
        EXPECT_EQ(counted->Refs(), 2u);
        ComPtr<IUnknown> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(counted->Refs(), 2u);
        IUnknown* out = nullptr;
        EXPECT_EQ(c.CopyTo(&out), S_OK);
        EXPECT_EQ(counted->Refs(), 3u);
        ComPtr<IUnknown> adopted = ComPtr<IUnknown>::Adopt(out);
        EXPECT_EQ(counted->Refs(), 3u);
        ComPtr<IUnknown> queried;
        EXPECT_EQ(a.As(queried), S_OK);
        EXPECT_EQ(queried, a);
        EXPECT_EQ(counted->Refs(), 4u);
        ComPtr<IClassFactory> none;
        EXPECT_EQ(a.As(none), E_NOINTERFACE);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(counted->Refs(), 1u);
}

} // namespace

namespace {

// The description is stored per thread, so another thread takes "". Taking it clears it, so the
// second take here gives "".
TEST(ErrorDescription, IsTakenOnceAndBelongsToItsThread) {
    SetErrorDescription("no space left on device while writing VTS_01_1.VOB");
    std::string seenByOtherThread = "unset";
    std::thread([&] { seenByOtherThread = TakeErrorDescription(); }).join();
    EXPECT_EQ(seenByOtherThread, "");
    EXPECT_EQ(TakeErrorDescription(), "no space left on device while writing VTS_01_1.VOB");
    EXPECT_EQ(TakeErrorDescription(), "");
}

} // namespace
