/*
 * Tests the text menu wizard COM object in two ways. First it is tested alone: default look,
 * property copying, SetButtonCount's effect on the caption font, and late binding through
 * IDispatch, compared with the menu-less wizard. Then it is tested with Apply on a project
 * fixture, reading back each menu page's button rectangles and commands and decoding the PNG
 * pictures written to the temporary folder. Those pictures must exist from one Apply until the
 * next Apply or Close. Their highlight colours must stay within the buttons, and no drawing may
 * fall outside the title-safe area.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "components/authoring/menus/page_canvas.h"
#include "tests/components/authoring/menus/png_reader.h"
#include "tests/components/authoring/menus/project_fixture.h"

namespace morvane::authoring::menus {
namespace {

using test::Bstr;
using test::ComPtr;
using test::Picture;
using test::ReadPng;

// Default select and action highlight colour; the select picture may hold only this and the key
// colour.
constexpr uint32_t kHighlight = 0xFFF0FF00;
// Page background colour, used to check that empty regions of the BackGround picture were left
// unpainted.
constexpr uint32_t kBackground = 0xFF3A6EA5;

using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;
using Command = std::tuple<int32_t, int32_t, int32_t>;

// Tuples let EXPECT_EQ compare and print a whole rectangle or command at once. Here cmdType 1 is a
// title button with the title index in cmdOp1. cmdType 2 is a page button with cmdOp1 1 on a next
// button and 0 on a previous one.
Rect RectOf(const ButtonData& b) {
    return {b.startX, b.startY, b.width, b.height};
}
Command CommandOf(const ButtonData& b) {
    return {b.cmdType, b.cmdOp1, b.cmdOp2};
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// ---- properties, without a project ----------------------------------------

class WizardPropertiesTest : public test::ComponentTest {
protected:
    // The wizard is created only when the base setup succeeded, so a failed component setup does
    // not cascade into a null call.
    void SetUp() override {
        ComponentTest::SetUp();
        if (!HasFatalFailure()) {
            wizard_ = Create<IWizardDVDSimpleTextMenu>(CLSID_CWizardDVDSimpleTextMenu);
        }
    }
    // Calls a getter through a member pointer. A non-S_OK result is reported, but the test
    // continues with whatever value the getter left, starting from 0.
    int32_t Get(HRESULT (IWizardDVDSimpleTextMenu::*get)(int32_t*)) {
        int32_t value = 0;
        EXPECT_EQ((wizard_.get()->*get)(&value), S_OK);
        return value;
    }
    std::string GetText(HRESULT (IWizardDVDSimpleTextMenu::*get)(BSTR*)) {
        Bstr value;
        EXPECT_EQ((wizard_.get()->*get)(value.Out()), S_OK);
        return value.Utf8();
    }
    ComPtr<IWizardDVDSimpleTextMenu> wizard_;
};

TEST_F(WizardPropertiesTest, StartsWithTheDesignedLook) {
    using W = IWizardDVDSimpleTextMenu;
    // These defaults match the layout tests: font 24 for the default grid, and border geometry 5,
    // the only style that writes highlight pictures.
    EXPECT_EQ(Get(&W::get_FontSize), 24);
    EXPECT_EQ(GetText(&W::get_FontName), "Verdana");
    EXPECT_EQ(static_cast<uint32_t>(Get(&W::get_FontColor)), 0xFFFFFFFFu);
    EXPECT_EQ(Get(&W::get_FontMode), 0);
    EXPECT_EQ(Get(&W::get_BorderWidth), 0);
    EXPECT_EQ(static_cast<uint32_t>(Get(&W::get_ActionColor)), kHighlight);
    EXPECT_EQ(static_cast<uint32_t>(Get(&W::get_SelectColor)), kHighlight);
    EXPECT_EQ(static_cast<uint32_t>(Get(&W::get_ImageColor)), kKeyColor);
    EXPECT_EQ(Get(&W::get_BorderGeometry), 5);
    EXPECT_EQ(GetText(&W::get_PrevPageButtonCaption), "< back");
    EXPECT_EQ(GetText(&W::get_NextPageButtonCaption), "next >");
    VARIANT_BOOL loop = 1, back = 1;
    EXPECT_EQ(wizard_->get_isLoop(&loop), S_OK);
    EXPECT_EQ(wizard_->get_isReturnToMenuAfterTitle(&back), S_OK);
    EXPECT_EQ(loop, VARIANT_FALSE);
    EXPECT_EQ(back, VARIANT_FALSE);
}

// 2 x 5 gives rows of 72 and therefore font 52, as in the grid cases. A refused count returns
// S_FALSE rather than a failure code and leaves the font as it was. 3 x 10 resizes it again to 19.
TEST_F(WizardPropertiesTest, SetButtonCountSizesTheCaptionFontOrRefuses) {
    // Rows of 72 lines in the 432 lines of the title-safe area.
    ASSERT_EQ(wizard_->SetButtonCount(2, 5), S_OK);
    EXPECT_EQ(Get(&IWizardDVDSimpleTextMenu::get_FontSize), 52);
    ASSERT_EQ(wizard_->put_FontSize(18), S_OK); // a later put wins
    EXPECT_EQ(Get(&IWizardDVDSimpleTextMenu::get_FontSize), 18);
    EXPECT_EQ(wizard_->SetButtonCount(6, 6), S_FALSE);
    EXPECT_EQ(wizard_->SetButtonCount(0, 4), S_FALSE);
    EXPECT_EQ(Get(&IWizardDVDSimpleTextMenu::get_FontSize), 18);
    ASSERT_EQ(wizard_->SetButtonCount(3, 10), S_OK);
    EXPECT_EQ(Get(&IWizardDVDSimpleTextMenu::get_FontSize), 19);
}

TEST_F(WizardPropertiesTest, TextPropertiesAreCopiedInAndOut) {
    Bstr name("DejaVu Serif");
    ASSERT_EQ(wizard_->put_FontName(name.get()), S_OK);
    Bstr read;
    ASSERT_EQ(wizard_->get_FontName(read.Out()), S_OK);
    EXPECT_EQ(read.Utf8(), "DejaVu Serif");
    // Distinct pointers show that put copies the string in and get returns a fresh copy.
    EXPECT_NE(read.get(), name.get());
    // Putting back the wizard's own returned copy must not free the stored string before it is
    // copied.
    ASSERT_EQ(wizard_->put_FontName(read.get()), S_OK); // the stored value itself
    EXPECT_EQ(GetText(&IWizardDVDSimpleTextMenu::get_FontName), "DejaVu Serif");
    // A null caption is kept as null instead of being replaced by an empty or default text.
    ASSERT_EQ(wizard_->put_NextPageButtonCaption(nullptr), S_OK);
    Bstr next;
    ASSERT_EQ(wizard_->get_NextPageButtonCaption(next.Out()), S_OK);
    EXPECT_TRUE(next.IsNull());
}

// Late binding reaches the wizard's own members and argument names, never
// the four it shares with the menu-less wizard.
TEST_F(WizardPropertiesTest, LateBindingResolvesOnlyItsOwnMembers) {
    // The first name is the member, and any further names are its argument names, which resolve to
    // their positions 0, 1 and so on.
    struct Case {
        std::vector<std::u16string> names;
        HRESULT result;
        std::vector<DISPID> ids;
    };
    // Matching is case-insensitive ("imagecolor"). Apply and isLoop belong to the interface shared
    // with the menu-less wizard, so they report DISP_E_UNKNOWNNAME.
    const Case cases[] = {
        {{u"FontSize"}, S_OK, {106}},
        {{u"SetButtonCount", u"nCols", u"nRows"}, S_OK, {115, 0, 1}},
        {{u"SetMovieCaption", u"nIndex", u"Caption"}, S_OK, {104, 0, 1}},
        {{u"imagecolor", u"pVal"}, S_OK, {117, 0}},
        {{u"Apply"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {{u"isLoop"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> storage = c.names;
        std::vector<OLECHAR*> names;
        for (auto& n : storage) {
            names.push_back(n.data());
        }
        std::vector<DISPID> ids(names.size(), 0);
        EXPECT_EQ(wizard_->GetIDsOfNames(IID_NULL, names.data(),
                                         static_cast<uint32_t>(names.size()), LOCALE_USER_DEFAULT,
                                         ids.data()),
                  c.result);
        // The first id is checked even on failure, where it must be DISPID_UNKNOWN rather than
        // left at 0.
        EXPECT_EQ(ids[0], c.ids[0]);
        if (c.result == S_OK) {
            EXPECT_EQ(ids, c.ids);
        }
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Id 1 is not a member of this wizard, so it must not be dispatched.
    EXPECT_EQ(wizard_->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                              nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);

    // IDispatch passes arguments in reverse order, so args[0] is the last parameter.
    VARIANT args[2] = {};
    args[0].vt = VT_I4; // nRows (arguments arrive last first)
    args[0].lVal = 5;
    args[1].vt = VT_I4; // nCols
    args[1].lVal = 2;
    DISPPARAMS params{args, nullptr, 2, 0};
    // 115 is SetButtonCount's id from the table above; invoking it must match a direct call, so
    // the font becomes 52 as for 2 x 5.
    ASSERT_EQ(wizard_->Invoke(115, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                              nullptr, nullptr),
              S_OK);
    EXPECT_EQ(Get(&IWizardDVDSimpleTextMenu::get_FontSize), 52);
}

TEST_F(WizardPropertiesTest, MenuLessWizardOffersNoLateBinding) {
    ComPtr<IWizardDVDWithoutMenu> plain =
        Create<IWizardDVDWithoutMenu>(CLSID_CWizardDVDWithoutMenu);
    // Neither the shared members nor the text wizard's FontSize resolve on the menu-less wizard.
    for (std::u16string name : {u"Apply", u"Close", u"isLoop", u"FontSize"}) {
        OLECHAR* names[] = {name.data()};
        DISPID id = 0;
        EXPECT_EQ(plain->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
                  DISP_E_UNKNOWNNAME);
        EXPECT_EQ(id, DISPID_UNKNOWN);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (DISPID id : {1, 2, 3, 4}) {
        EXPECT_EQ(plain->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                                DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, nullptr, nullptr,
                                nullptr),
                  DISP_E_MEMBERNOTFOUND);
    }
    // Both wizards answer the shared interface; each only its own.
    ComPtr<IWizardDVDBase> base;
    // As queries the other interface; both classes expose IWizardDVDBase, but neither exposes the
    // other's specific interface.
    EXPECT_EQ(plain.As(base), S_OK);
    EXPECT_EQ(wizard_.As(base), S_OK);
    ComPtr<IWizardDVDSimpleTextMenu> other;
    EXPECT_EQ(plain.As(other), E_NOINTERFACE);
    ComPtr<IWizardDVDWithoutMenu> otherPlain;
    EXPECT_EQ(wizard_.As(otherPlain), E_NOINTERFACE);
}

// ---- Apply on a real project ------------------------------------------------

class TextMenuTest : public test::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        if (!HasFatalFailure()) {
            wizard_ = Wizard<IWizardDVDSimpleTextMenu>(1);
        }
    }
    // The wizard is released before the project fixture is torn down, so it never outlives the
    // project it was made for.
    void TearDown() override {
        wizard_.reset();
        ProjectTest::TearDown();
    }
    // Gives each title a distinct caption so that the drawn pages and the caption order can be
    // told apart.
    void NameTitles(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(wizard_->SetMovieCaption(i, Bstr("Title " + std::to_string(i)).get()), S_OK);
        }
    }
    ComPtr<IWizardDVDSimpleTextMenu> wizard_;
};

TEST_F(TextMenuTest, ThreeTitlesMakeOnePageWithoutPageButtons) {
    AddTitles(3);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].buttons.size(), 3u);
    // 48 is 54 design lines scaled to 480 output lines. Each button spans 576, the full safe
    // width, for the default single column.
    const Rect rects[] = {{72, 48, 576, 32}, {72, 92, 576, 32}, {72, 136, 576, 32}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RectOf(pages[0].buttons[i]), rects[i]);
        EXPECT_EQ(CommandOf(pages[0].buttons[i]), (Command{1, i, 0}));
        EXPECT_EQ(pages[0].buttons[i].audioTrack, -1);
    }
    // Pictures are named by kind and page index inside the project's temporary folder.
    EXPECT_EQ(pages[0].background, temp_.File("zem_dvd_menu_page_BackGround_0.png"));
    EXPECT_EQ(pages[0].image, temp_.File("zem_dvd_menu_page_Image_0.png"));
    EXPECT_EQ(pages[0].select, temp_.File("zem_dvd_menu_page_Select_0.png"));
    EXPECT_EQ(pages[0].action, temp_.File("zem_dvd_menu_page_Action_0.png"));
    // No navigation text on a single page: the bottom row shows only the
    // background colour left of the watermark.
    const Picture background = ReadPng(pages[0].background);
    ASSERT_EQ(background.height, 480);
    EXPECT_FALSE(background.AnyOtherThan(kBackground, 0, 400, 370, 480));
}

TEST_F(TextMenuTest, NineTitlesMakeTwoPagesWithPageButtonsAndGreyedEnds) {
    AddTitles(9);
    NameTitles(9);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);

    ASSERT_EQ(pages[0].buttons.size(), 9u);
    // Every edge on an even line, so spumux has nothing to warn of.
    const std::pair<int32_t, int32_t> lines[] = {{48, 32},  {92, 32},  {136, 32}, {182, 30},
                                                 {226, 30}, {270, 32}, {314, 32}, {360, 30}};
    // The eight title buttons fill the first page. The ninth button on it is the next button, and
    // the ninth title moves to page two.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RectOf(pages[0].buttons[i]), (Rect{72, lines[i].first, 576, lines[i].second}));
        EXPECT_EQ(CommandOf(pages[0].buttons[i]), (Command{1, i, 0}));
    }
    EXPECT_EQ(RectOf(pages[0].buttons[8]), (Rect{187, 406, 100, 26}));
    EXPECT_EQ(std::get<0>(CommandOf(pages[0].buttons[8])), 2);
    EXPECT_EQ(std::get<1>(CommandOf(pages[0].buttons[8])), 1);

    ASSERT_EQ(pages[1].buttons.size(), 2u);
    EXPECT_EQ(RectOf(pages[1].buttons[0]), (Rect{72, 48, 576, 32}));
    EXPECT_EQ(CommandOf(pages[1].buttons[0]), (Command{1, 8, 0}));
    EXPECT_EQ(RectOf(pages[1].buttons[1]), (Rect{72, 406, 100, 26}));
    EXPECT_EQ(std::get<0>(CommandOf(pages[1].buttons[1])), 2);
    EXPECT_EQ(std::get<1>(CommandOf(pages[1].buttons[1])), 0);

    // The greyed captions are on the BackGround only; the highlight pictures
    // show every button's caption and nothing outside the buttons.
    const std::pair<const PageData*, int> greyed[] = {{&pages[0], 72}, {&pages[1], 187}};
    for (const auto& [page, x] : greyed) {
        EXPECT_TRUE(ReadPng(page->background).Colours().count(kDisabledColor));
        const Picture select = ReadPng(page->select);
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, x, 400, x + 100, 440));
        EXPECT_EQ(select.Colours(), (std::set<uint32_t>{kKeyColor, kHighlight}));
        for (const ButtonData& b : page->buttons) {
            EXPECT_TRUE(select.AnyOtherThan(kKeyColor, b.startX, b.startY, b.startX + b.width,
                                            b.startY + b.height));
        }
        // Nothing between the title buttons and the page buttons, nothing
        // outside the title-safe area (72 columns, 48 lines on every side).
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, 0, 392, 720, 403));
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, 0, 0, 720, 48));
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, 0, 432, 720, 480));
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, 0, 0, 72, 480));
        EXPECT_FALSE(select.AnyOtherThan(kKeyColor, 648, 0, 720, 480));
    }
}

TEST_F(TextMenuTest, ColumnsFillTopToBottomThenLeftToRight) {
    AddTitles(7);
    // 2 x 3 holds six titles per page, so seven titles need a second page holding one title and a
    // previous button.
    ASSERT_EQ(wizard_->SetButtonCount(2, 3), S_OK);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].buttons.size(), 7u); // six titles and the next button
    // Row pitch 108 and button height 98 (design), column pitch 303, width 273.
    const Rect expected[] = {{72, 48, 273, 88},  {72, 144, 273, 88},  {72, 240, 273, 88},
                             {375, 48, 273, 88}, {375, 144, 273, 88}, {375, 240, 273, 88}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(RectOf(pages[0].buttons[i]), expected[i]);
        EXPECT_EQ(std::get<1>(CommandOf(pages[0].buttons[i])), i);
    }
    ASSERT_EQ(pages[1].buttons.size(), 2u);
    EXPECT_EQ(RectOf(pages[1].buttons[0]), expected[0]);
    EXPECT_EQ(std::get<1>(CommandOf(pages[1].buttons[0])), 6);
}

TEST_F(TextMenuTest, PalPagesAreTallerAndSoAreTheirButtons) {
    AddTitles(9, true);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // These are the PAL spans from the even-line cases: 58 and 36 for the first row, 486 and 32
    // for the page buttons.
    EXPECT_EQ(RectOf(pages[0].buttons[0]), (Rect{72, 58, 576, 36}));
    EXPECT_EQ(RectOf(pages[0].buttons[8]), (Rect{187, 486, 100, 32}));
    for (const std::string* path :
         {&pages[1].background, &pages[1].image, &pages[1].select, &pages[1].action}) {
        const Picture picture = ReadPng(*path);
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, 576);
    }
}

// Page buttons widen for long captions: both to the wider one while it is
// below 160 pixels, each to its own while both together stay below 320.
TEST_F(TextMenuTest, LongPageCaptionsWidenThePageButtons) {
    AddTitles(9);
    const DrawingService drawing;
    // The canvas here only measures captions, so the widths it reports are the ones the wizard
    // itself will use.
    PageCanvas measure(drawing, temp_.Path(), 99, 480, PageStyle{});
    const std::string previous = "< prev pg";
    const std::string next = "on to the next >";
    const double pw = measure.MeasureLabel(previous);
    const double nw = measure.MeasureLabel(next);
    // The asserts place these captions in the own-width case: the previous width is between 100
    // and 160, the next is at least 160, and the sum is below 320.
    ASSERT_GT(pw, 100.0);
    ASSERT_LT(pw, 160.0);
    ASSERT_GE(nw, 160.0);
    ASSERT_LT(pw + nw, 320.0);
    ASSERT_EQ(wizard_->put_PrevPageButtonCaption(Bstr(previous).get()), S_OK);
    ASSERT_EQ(wizard_->put_NextPageButtonCaption(Bstr(next).get()), S_OK);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // Each width is the measured width plus 1, truncated. The next button starts 15 after the
    // previous one.
    const int32_t prevWidth = static_cast<int32_t>(pw + 1);
    const int32_t nextWidth = static_cast<int32_t>(nw + 1);
    EXPECT_EQ(RectOf(pages[0].buttons[8]), (Rect{72 + prevWidth + 15, 406, nextWidth, 26}));
    EXPECT_EQ(RectOf(pages[1].buttons[1]), (Rect{72, 406, prevWidth, 26}));
}

// Together these captions are too wide, so Apply writes the default captions back into the wizard.
// Later reads return them, and the buttons fall back to 100 wide.
TEST_F(TextMenuTest, PageCaptionsTooWideTogetherAreResetForGood) {
    AddTitles(9);
    ASSERT_EQ(wizard_->put_PrevPageButtonCaption(Bstr("<< back to the page before").get()), S_OK);
    ASSERT_EQ(wizard_->put_NextPageButtonCaption(Bstr("on to the next page >>").get()), S_OK);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    Bstr previous, next;
    ASSERT_EQ(wizard_->get_PrevPageButtonCaption(previous.Out()), S_OK);
    ASSERT_EQ(wizard_->get_NextPageButtonCaption(next.Out()), S_OK);
    EXPECT_EQ(previous.Utf8(), "< back");
    EXPECT_EQ(next.Utf8(), "next >");
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(RectOf(pages[0].buttons[8]), (Rect{187, 406, 100, 26}));
}

TEST_F(TextMenuTest, OneTitleMakesOnePageWithOneButton) {
    AddTitles(1);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].buttons.size(), 1u);
    EXPECT_EQ(CommandOf(pages[0].buttons[0]), (Command{1, 0, 0}));
}

// Each Apply deletes the pictures of the one before; without titles it does
// only that and keeps the pages; Close deletes the last pictures.
TEST_F(TextMenuTest, PicturesLiveFromApplyToTheNextApplyOrClose) {
    AddTitles(9);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    EXPECT_EQ(temp_.Entries().size(), 8u);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(project_->MovieRemoveAt(0), S_OK);
    }
    ASSERT_EQ(wizard_->Apply(), S_OK);
    EXPECT_EQ(temp_.Entries().size(), 4u);
    EXPECT_FALSE(Exists(temp_.File("zem_dvd_menu_page_BackGround_1.png")));

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(project_->MovieRemoveAt(0), S_OK);
    }
    // With no titles left, Apply only deletes pictures; the single page from the previous Apply
    // stays in the project.
    ASSERT_EQ(wizard_->Apply(), S_OK);
    EXPECT_TRUE(temp_.Entries().empty());
    EXPECT_EQ(Pages().size(), 1u);

    AddTitles(2);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    EXPECT_EQ(temp_.Entries().size(), 4u);
    ASSERT_EQ(wizard_->Close(), S_OK);
    EXPECT_TRUE(temp_.Entries().empty());
}

// Geometry 2 is not the default 5. Only BackGround pictures are drawn, and the border settings are
// copied onto every button for the player to draw instead.
TEST_F(TextMenuTest, OtherHighlightStylesDrawOnlyTheBackGroundAndPassTheBorderOn) {
    AddTitles(9);
    ASSERT_EQ(wizard_->put_BorderGeometry(2), S_OK);
    ASSERT_EQ(wizard_->put_BorderWidth(3), S_OK);
    ASSERT_EQ(wizard_->put_ImageColor(11), S_OK);
    ASSERT_EQ(wizard_->put_ActionColor(22), S_OK);
    ASSERT_EQ(wizard_->put_SelectColor(33), S_OK);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"zem_dvd_menu_page_BackGround_0.png",
                                                         "zem_dvd_menu_page_BackGround_1.png"}));
    const std::vector<PageData> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].image.empty() && pages[0].select.empty() && pages[0].action.empty());

    ComPtr<IMenuCreater> menus;
    ASSERT_EQ(project_->GetMenuCreater(menus.Put()), S_OK);
    ComPtr<IMenuPage> page;
    ASSERT_EQ(menus->PageGetAt(0, page.Put()), S_OK);
    // Both a title button and the next button carry the same border values, so page buttons are
    // not left with defaults.
    for (int32_t index : {0, 8}) { // a title button and the next button
        ComPtr<IZEMButton> button;
        ASSERT_EQ(page->ButtonGetAt(index, button.Put()), S_OK);
        int32_t geometry = 0, width = 0, image = 0, action = 0, select = 0;
        ASSERT_EQ(button->get_BorderGeometry(&geometry), S_OK);
        ASSERT_EQ(button->get_BorderWidth(&width), S_OK);
        ASSERT_EQ(button->get_BorderImageColor(&image), S_OK);
        ASSERT_EQ(button->get_BorderActionColor(&action), S_OK);
        ASSERT_EQ(button->get_BorderSelectColor(&select), S_OK);
        EXPECT_EQ(std::tie(geometry, width, image, action, select),
                  std::make_tuple(2, 3, 11, 22, 33));
    }
}

TEST_F(TextMenuTest, WithoutATemporaryFolderApplyFailsAndChangesNothing) {
    AddTitles(3);
    // Without a temporary folder there is nowhere to write pictures. The failed Apply must not
    // leave partial pages behind.
    ASSERT_EQ(project_->SetTempDirectory(nullptr), S_OK);
    EXPECT_TRUE(FAILED(wizard_->Apply()));
    EXPECT_TRUE(Pages().empty());
}

TEST_F(TextMenuTest, CaptionsFollowTheTitles) {
    AddTitles(3);
    NameTitles(3);
    // Moving title 0 to the end gives 1, 2, 0. Removing the first then leaves 2, 0, and the
    // captions must move with them.
    ASSERT_EQ(project_->MovieMove(0, 2), S_OK);
    ASSERT_EQ(project_->MovieRemoveAt(0), S_OK);
    std::vector<std::string> captions;
    for (int32_t i = 0; i < 2; ++i) {
        Bstr caption;
        ASSERT_EQ(wizard_->GetMovieCaption(i, caption.Out()), S_OK);
        captions.push_back(caption.Utf8());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Title 2", "Title 0"}));
    AddTitles(1);
    Bstr added;
    ASSERT_EQ(wizard_->GetMovieCaption(2, added.Out()), S_OK);
    // The newly added title gets a caption of its own instead of inheriting one from a removed
    // title.
    EXPECT_EQ(added.Utf8(), "Holiday");
    // Only indices 0 to 2 exist, so 3 and -1 are rejected.
    EXPECT_EQ(wizard_->GetMovieCaption(3, added.Out()), E_INVALIDARG);
    EXPECT_EQ(wizard_->SetMovieCaption(-1, nullptr), E_INVALIDARG);
}

TEST_F(TextMenuTest, MenuLessWizardRemovesThePages) {
    AddTitles(3);
    ASSERT_EQ(wizard_->Apply(), S_OK);
    ASSERT_EQ(Pages().size(), 1u);
    // Applying the menu-less wizard on the same project takes out the pages the text wizard made.
    ComPtr<IWizardDVDWithoutMenu> plain = Wizard<IWizardDVDWithoutMenu>(0);
    ASSERT_EQ(plain->Apply(), S_OK);
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(plain->Close(), S_OK);
}

} // namespace
} // namespace morvane::authoring::menus
