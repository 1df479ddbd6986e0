/*
 * Exercises the menu object model through its COM interfaces. Buttons hold a rectangle, neighbour
 * links, a command with two operands, stream choices and border settings; pages hold buttons and
 * picture paths; the menu set holds pages and hands the build a copy through an internal
 * interface. Each test creates objects by class id after the fixture registers the components,
 * then checks the results through getters and HRESULTs, and at the end through the dispatch and
 * type-info interfaces. Parameterised cases pin the order that PageMove produces.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "components/authoring/internal.h"
#include "components/authoring/menus/interfaces.h"
#include "tests/components/authoring/menus/component_fixture.h"

namespace morvane::authoring::menus {
namespace {

using test::Bstr;
using test::ComPtr;

class MenuModelTest : public test::ComponentTest {
protected:
    // A new button, made by a page as ButtonAdd(null) makes it.
    ComPtr<IZEMButton> NewButton() {
        // ButtonAdd(null) makes the button itself, so it is fetched back at index 0; the page is
        // released on return and the test uses only the button.
        ComPtr<IMenuPage> page = Create<IMenuPage>(CLSID_CMenuPage);
        EXPECT_EQ(page->ButtonAdd(nullptr), S_OK);
        ComPtr<IZEMButton> button;
        EXPECT_EQ(page->ButtonGetAt(0, button.Put()), S_OK);
        return button;
    }

    // Calls any int32 getter through a member pointer; the start value 12345 makes a getter that
    // reports S_OK without writing show up as a wrong value.
    static int32_t Read(IZEMButton& b, HRESULT (IZEMButton::*get)(int32_t*)) {
        int32_t value = 12345;
        EXPECT_EQ((b.*get)(&value), S_OK);
        return value;
    }
};

TEST_F(MenuModelTest, NewButtonHasNoCommandNoStreamsAndNoBorderPicture) {
    ComPtr<IMenuPage> page = Create<IMenuPage>(CLSID_CMenuPage);
    ASSERT_EQ(page->ButtonAdd(nullptr), S_OK);
    int32_t count = 0;
    ASSERT_EQ(page->get_ButtonsCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    ComPtr<IZEMButton> b;
    ASSERT_EQ(page->ButtonGetAt(0, b.Put()), S_OK);
    for (auto get :
         {&IZEMButton::get_StartX, &IZEMButton::get_StartY, &IZEMButton::get_Width,
          &IZEMButton::get_Height, &IZEMButton::get_Left, &IZEMButton::get_Up,
          &IZEMButton::get_Right, &IZEMButton::get_Down, &IZEMButton::get_CmdType,
          &IZEMButton::get_CmdOp1, &IZEMButton::get_CmdOp2, &IZEMButton::get_BorderGeometry,
          &IZEMButton::get_BorderWidth, &IZEMButton::get_BorderActionColor,
          &IZEMButton::get_BorderSelectColor, &IZEMButton::get_BorderImageColor}) {
        // Every geometry, link, command and border field starts at 0.
        EXPECT_EQ(Read(*b, get), 0);
    }
    // The stream choices start at -1 while everything else is 0, which tells "no stream chosen"
    // apart from stream 0.
    EXPECT_EQ(Read(*b, &IZEMButton::get_AudioTrack), -1);
    EXPECT_EQ(Read(*b, &IZEMButton::get_SPTrack), -1);
    // A non-null dummy shows that the getter writes null instead of leaving the out value alone; a
    // null out pointer is accepted with S_OK.
    BSTR picture = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(b->get_BorderPicture(&picture), S_OK);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(b->get_BorderPicture(nullptr), S_OK);
}

TEST_F(MenuModelTest, CommandsKeepTheOperandsTheyDoNotSet) {
    ComPtr<IZEMButton> b = NewButton();
    ASSERT_EQ(b->JumpToTitle(3, 2), S_OK);
    ASSERT_EQ(b->JumpToPage(1), S_OK);
    // JumpToPage sets only the type and op1, so op2 is still 2 from JumpToTitle; Resume and Exit
    // then change only the type, to 3 and 4.
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdType), 2);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdOp1), 1);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdOp2), 2);
    ASSERT_EQ(b->Resume(), S_OK);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdType), 3);
    ASSERT_EQ(b->Exit(), S_OK);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdType), 4);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdOp1), 1);
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdOp2), 2);
}

TEST_F(MenuModelTest, StreamSelectionIsIndependentOfTheCommand) {
    ComPtr<IZEMButton> b = NewButton();
    ASSERT_EQ(b->SelectAudioTrack(0), S_OK);
    ASSERT_EQ(b->put_SPTrack(2), S_OK);
    // Choosing streams leaves the command type at its default of 0.
    EXPECT_EQ(Read(*b, &IZEMButton::get_CmdType), 0);
    EXPECT_EQ(Read(*b, &IZEMButton::get_AudioTrack), 0);
    EXPECT_EQ(Read(*b, &IZEMButton::get_SPTrack), 2);
}

TEST_F(MenuModelTest, SettersFillTheFieldsInTheirArgumentOrder) {
    ComPtr<IZEMButton> b = NewButton();
    // The argument order is x, y, width, height for SetRect, left, up, right, down for
    // SetMovement, and geometry, width, image colour, action colour, select colour for SetBorder.
    ASSERT_EQ(b->SetRect(40, 26, 640, 31), S_OK);
    ASSERT_EQ(b->SetMovement(1, 2, 3, 4), S_OK);
    ASSERT_EQ(b->SetBorder(5, 2, 10, 20, 30), S_OK);
    const std::pair<HRESULT (IZEMButton::*)(int32_t*), int32_t> expected[] = {
        {&IZEMButton::get_StartX, 40},
        {&IZEMButton::get_StartY, 26},
        {&IZEMButton::get_Width, 640},
        {&IZEMButton::get_Height, 31},
        {&IZEMButton::get_Left, 1},
        {&IZEMButton::get_Up, 2},
        {&IZEMButton::get_Right, 3},
        {&IZEMButton::get_Down, 4},
        {&IZEMButton::get_BorderGeometry, 5},
        {&IZEMButton::get_BorderWidth, 2},
        {&IZEMButton::get_BorderImageColor, 10},
        {&IZEMButton::get_BorderActionColor, 20},
        {&IZEMButton::get_BorderSelectColor, 30}};
    for (const auto& [get, value] : expected) {
        EXPECT_EQ(Read(*b, get), value);
    }
}

TEST_F(MenuModelTest, BorderPictureIsCopiedInAndOut) {
    ComPtr<IZEMButton> b = NewButton();
    // A non-ASCII path checks that the text survives the BSTR round trip through UTF-8.
    Bstr path("/tmp/border ü.png");
    ASSERT_EQ(b->SetBorderPicture(path.get()), S_OK);
    Bstr first;
    ASSERT_EQ(b->get_BorderPicture(first.Out()), S_OK);
    EXPECT_EQ(first.Utf8(), "/tmp/border ü.png");
    // The returned string is a different pointer from the one passed in, so the button stores its
    // own copy and the caller frees its own.
    EXPECT_NE(first.get(), path.get());
    // Storing the string the button already holds changes nothing.
    ASSERT_EQ(b->SetBorderPicture(first.get()), S_OK);
    Bstr second;
    ASSERT_EQ(b->get_BorderPicture(second.Out()), S_OK);
    EXPECT_EQ(second.Utf8(), "/tmp/border ü.png");
    // Setting null clears the stored picture, and the getter then gives a null string.
    ASSERT_EQ(b->SetBorderPicture(nullptr), S_OK);
    ASSERT_EQ(b->get_BorderPicture(second.Out()), S_OK);
    EXPECT_TRUE(second.IsNull());
}

TEST_F(MenuModelTest, PageListsTheSameButtonTwiceAndKeepsOneWhenTheOtherGoes) {
    ComPtr<IMenuPage> page = Create<IMenuPage>(CLSID_CMenuPage);
    ComPtr<IZEMButton> b = Create<IZEMButton>(CLSID_CZEMButton);
    // Adding one button twice lists it twice; removing index 0 leaves the other entry, which is
    // still the same object.
    ASSERT_EQ(page->ButtonAdd(b.get()), S_OK);
    ASSERT_EQ(page->ButtonAdd(b.get()), S_OK);
    ASSERT_EQ(page->ButtonRemoveAt(0), S_OK);
    int32_t count = 0;
    ASSERT_EQ(page->get_ButtonsCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    ComPtr<IZEMButton> kept;
    ASSERT_EQ(page->ButtonGetAt(0, kept.Put()), S_OK);
    EXPECT_EQ(kept.get(), b.get());
}

TEST_F(MenuModelTest, IndexesOutsideTheListsAreRefusedAndChangeNothing) {
    ComPtr<IMenuCreater> menus = Create<IMenuCreater>(CLSID_CMenuCreater);
    ASSERT_EQ(menus->PageAdd(nullptr), S_OK);
    ComPtr<IMenuPage> page;
    // On a one-page list, index 1 and index -1 are refused with E_INVALIDARG, and the out pointer
    // stays null.
    EXPECT_EQ(menus->PageGetAt(1, page.Put()), E_INVALIDARG);
    EXPECT_EQ(page.get(), nullptr);
    EXPECT_EQ(menus->PageGetAt(-1, page.Put()), E_INVALIDARG);
    EXPECT_EQ(menus->PageRemoveAt(1), E_INVALIDARG);
    // PageMove refuses when either index is out of range.
    EXPECT_EQ(menus->PageMove(0, 1), E_INVALIDARG);
    EXPECT_EQ(menus->PageMove(-1, 0), E_INVALIDARG);
    int32_t count = 0;
    ASSERT_EQ(menus->get_PagesCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    ASSERT_EQ(menus->PageGetAt(0, page.Put()), S_OK);
    ComPtr<IZEMButton> button;
    // A page made by PageAdd(null) has no buttons, so index 0 is already outside its list.
    EXPECT_EQ(page->ButtonGetAt(0, button.Put()), E_INVALIDARG);
    EXPECT_EQ(page->ButtonRemoveAt(0), E_INVALIDARG);
}

// A move from index from to index to, and the resulting order of the three pages as letters, with
// A for the first one added.
struct MoveCase {
    int32_t from, to;
    std::string order;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << "move " << c.from << " to " << c.to << " gives " << c.order;
}

class PageMoveCases : public MenuModelTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PageMoveCases, MovesThePageWithinTheShortenedList) {
    ComPtr<IMenuCreater> menus = Create<IMenuCreater>(CLSID_CMenuCreater);
    ComPtr<IMenuPage> pages[3];
    for (auto& page : pages) {
        page = Create<IMenuPage>(CLSID_CMenuPage);
        ASSERT_EQ(menus->PageAdd(page.get()), S_OK);
    }
    // The page is taken out first and then inserted at to in the shortened list: on ABC, moving 0
    // to 2 leaves BC and inserts A at 2, giving BCA, while 2 to 0 leaves AB and gives CAB.
    ASSERT_EQ(menus->PageMove(GetParam().from, GetParam().to), S_OK);
    std::string order;
    for (int32_t i = 0; i < 3; ++i) {
        ComPtr<IMenuPage> page;
        ASSERT_EQ(menus->PageGetAt(i, page.Put()), S_OK);
        // Maps each listed page back to its letter by pointer identity.
        for (int k = 0; k < 3; ++k) {
            if (page.get() == pages[k].get()) {
                order += static_cast<char>('A' + k);
            }
        }
    }
    EXPECT_EQ(order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(DesignCases, PageMoveCases,
                         ::testing::Values(MoveCase{0, 2, "BCA"}, MoveCase{2, 0, "CAB"},
                                           MoveCase{1, 1, "ABC"}, MoveCase{0, 1, "BAC"}));

TEST_F(MenuModelTest, MenuSetHandsTheBuildACopyOfItsPages) {
    ComPtr<IMenuCreater> menus = Create<IMenuCreater>(CLSID_CMenuCreater);
    ComPtr<IMenuPage> page = Create<IMenuPage>(CLSID_CMenuPage);
    // The same page is listed twice and filled in only after being added, so the copy reflects the
    // page's state when Pages is called, once for each list entry.
    ASSERT_EQ(menus->PageAdd(page.get()), S_OK);
    ASSERT_EQ(menus->PageAdd(page.get()), S_OK);
    ASSERT_EQ(page->SetBackGround(Bstr("/t/bg.png").get()), S_OK);
    ASSERT_EQ(page->SetImage(Bstr("/t/image.png").get()), S_OK);
    ASSERT_EQ(page->SetSelect(Bstr("/t/select.png").get()), S_OK);
    ASSERT_EQ(page->SetAction(Bstr("/t/action.png").get()), S_OK);
    ComPtr<IZEMButton> b = Create<IZEMButton>(CLSID_CZEMButton);
    ASSERT_EQ(b->SetRect(155, 426, 100, 26), S_OK);
    ASSERT_EQ(b->JumpToPage(1), S_OK);
    ASSERT_EQ(b->SelectAudioTrack(0), S_OK);
    ASSERT_EQ(page->ButtonAdd(b.get()), S_OK);

    // The internal interface is reached through IUnknown; Adopt takes over the reference that
    // QueryInterface added without adding another.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(menus->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
    IVobrixMenuSetInternal* internal = nullptr;
    ASSERT_EQ(
        unknown->QueryInterface(IID_IVobrixMenuSetInternal, reinterpret_cast<void**>(&internal)),
        S_OK);
    ComPtr<IVobrixMenuSetInternal> owned = ComPtr<IVobrixMenuSetInternal>::Adopt(internal);
    const std::vector<PageData> pages = owned->Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].background, "/t/bg.png");
    EXPECT_EQ(pages[1].image, "/t/image.png");
    EXPECT_EQ(pages[1].select, "/t/select.png");
    EXPECT_EQ(pages[1].action, "/t/action.png");
    ASSERT_EQ(pages[1].buttons.size(), 1u);
    const ButtonData& data = pages[1].buttons[0];
    EXPECT_EQ(std::tie(data.startX, data.startY, data.width, data.height),
              std::make_tuple(155, 426, 100, 26));
    // cmdOp1 is 1 from JumpToPage(1), audio is 0 as selected, and the subpicture stays at -1
    // because it was never set.
    EXPECT_EQ(std::tie(data.cmdType, data.cmdOp1, data.audioTrack, data.spTrack),
              std::make_tuple(2, 1, 0, -1));
}

TEST_F(MenuModelTest, ButtonIsReachableByNameAndDescribesItsClass) {
    ComPtr<IZEMButton> b = Create<IZEMButton>(CLSID_CZEMButton);
    OLECHAR setRect[] = u"setrect";
    OLECHAR width[] = u"Width";
    OLECHAR* names[] = {setRect, width};
    DISPID ids[2] = {};
    // The lower-case spelling "setrect" is accepted and resolves to id 1, and "Width" resolves to
    // 2.
    ASSERT_EQ(b->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);

    VARIANT value{};
    value.vt = VT_I4;
    value.lVal = 77;
    // A property put must name its single argument DISPID_PROPERTYPUT; the read-back shows that
    // member 100 sets StartX.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    ASSERT_EQ(b->Invoke(100, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr,
                        nullptr, nullptr),
              S_OK);
    int32_t startX = 0;
    ASSERT_EQ(b->get_StartX(&startX), S_OK);
    EXPECT_EQ(startX, 77);

    ComPtr<IProvideClassInfo> info;
    // The button also describes its coclass, whose guid is its own class id.
    ASSERT_EQ(b.As(info), S_OK);
    ComPtr<ITypeInfo> type;
    ASSERT_EQ(info->GetClassInfo(type.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(type->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, CLSID_CZEMButton);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    type->ReleaseTypeAttr(attr);
}

} // namespace
} // namespace morvane::authoring::menus
