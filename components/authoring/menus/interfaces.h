// The public interfaces of the menus: the menu model (buttons, pages, the menu
// set) and the two layout wizards, with their class and interface ids.
// Methods are declared in slot order; `long` arguments are 32-bit.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// Class ids of the menu classes; CMenuCreater::PageAdd creates its default page through
// CLSID_CMenuPage, and MenuCreaterClass reports CLSID_CMenuCreater in its type information.
inline constexpr CLSID CLSID_CZEMButton =
    morvane::com::Guid("{E99183AE-19F4-4B20-A581-6E0A3912C4AC}");
inline constexpr CLSID CLSID_CMenuPage =
    morvane::com::Guid("{519E42E3-4F23-47DF-82C4-083FB6EDC232}");
inline constexpr CLSID CLSID_CMenuCreater =
    morvane::com::Guid("{8FCFA3AD-045B-403D-A561-D18A5D665B85}");
// The two layout wizard classes; the project's FinalConstruct creates one object of each through
// class creation.
inline constexpr CLSID CLSID_CWizardDVDWithoutMenu =
    morvane::com::Guid("{52A467D4-D69A-4909-973F-60A6F3B0693B}");
inline constexpr CLSID CLSID_CWizardDVDSimpleTextMenu =
    morvane::com::Guid("{F53367EF-E437-49EC-BC4B-3504A07712FA}");

// One button of a menu page: its rectangle in output pixels, movement links,
// border settings and command.
struct IZEMButton : IDispatch {
    // Coordinates are output pixels, within the 720 x 480 or 720 x 576 frame that ButtonData
    // describes.
    virtual HRESULT SetRect(int32_t StartX, int32_t StartY, int32_t Width, int32_t Height) = 0;
    virtual HRESULT SetMovement(int32_t Left, int32_t Up, int32_t Right, int32_t Down) = 0;
    virtual HRESULT SetBorder(int32_t Geometry, int32_t Width, int32_t ImageColor,
                              int32_t ActionColor, int32_t SelectColor) = 0;
    virtual HRESULT SetBorderPicture(BSTR FileName) = 0;
    // ButtonData holds a button's command as cmdType with the operands cmdOp1 and cmdOp2, and its
    // track choices as audioTrack and spTrack, which default to -1 there.
    virtual HRESULT JumpToTitle(int32_t Title, int32_t Chapter) = 0;
    virtual HRESULT JumpToPage(int32_t Page) = 0;
    virtual HRESULT SelectAudioTrack(int32_t nVal) = 0;
    virtual HRESULT SelectSPTrack(int32_t nVal) = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT Exit() = 0;
    // The properties come in get_/put_ pairs, except BorderPicture, which has only a getter; the
    // slot that takes a border picture file is SetBorderPicture above.
    virtual HRESULT get_StartX(int32_t* pVal) = 0;
    virtual HRESULT put_StartX(int32_t newVal) = 0;
    virtual HRESULT get_StartY(int32_t* pVal) = 0;
    virtual HRESULT put_StartY(int32_t newVal) = 0;
    virtual HRESULT get_Width(int32_t* pVal) = 0;
    virtual HRESULT put_Width(int32_t newVal) = 0;
    virtual HRESULT get_Height(int32_t* pVal) = 0;
    virtual HRESULT put_Height(int32_t newVal) = 0;
    virtual HRESULT get_Up(int32_t* pVal) = 0;
    virtual HRESULT put_Up(int32_t newVal) = 0;
    virtual HRESULT get_Left(int32_t* pVal) = 0;
    virtual HRESULT put_Left(int32_t newVal) = 0;
    virtual HRESULT get_Down(int32_t* pVal) = 0;
    virtual HRESULT put_Down(int32_t newVal) = 0;
    virtual HRESULT get_Right(int32_t* pVal) = 0;
    virtual HRESULT put_Right(int32_t newVal) = 0;
    virtual HRESULT get_BorderGeometry(int32_t* pVal) = 0;
    virtual HRESULT put_BorderGeometry(int32_t newVal) = 0;
    virtual HRESULT get_BorderWidth(int32_t* pVal) = 0;
    virtual HRESULT put_BorderWidth(int32_t newVal) = 0;
    virtual HRESULT get_BorderActionColor(int32_t* pVal) = 0;
    virtual HRESULT put_BorderActionColor(int32_t newVal) = 0;
    virtual HRESULT get_BorderSelectColor(int32_t* pVal) = 0;
    virtual HRESULT put_BorderSelectColor(int32_t newVal) = 0;
    virtual HRESULT get_BorderPicture(BSTR* pVal) = 0;
    virtual HRESULT get_CmdType(int32_t* pVal) = 0;
    virtual HRESULT put_CmdType(int32_t newVal) = 0;
    virtual HRESULT get_CmdOp1(int32_t* pVal) = 0;
    virtual HRESULT put_CmdOp1(int32_t newVal) = 0;
    virtual HRESULT get_CmdOp2(int32_t* pVal) = 0;
    virtual HRESULT put_CmdOp2(int32_t newVal) = 0;
    virtual HRESULT get_AudioTrack(int32_t* pVal) = 0;
    virtual HRESULT put_AudioTrack(int32_t newVal) = 0;
    virtual HRESULT get_SPTrack(int32_t* pVal) = 0;
    virtual HRESULT put_SPTrack(int32_t newVal) = 0;
    // BorderImageColor sits last, apart from the other border properties: slots are fixed by
    // declaration order, so moving it would shift every slot after it for compiled clients.
    virtual HRESULT get_BorderImageColor(int32_t* pVal) = 0;
    virtual HRESULT put_BorderImageColor(int32_t newVal) = 0;
};
// Each interface id is what QueryInterface is asked with; the menu set's PageGetAt, for one,
// queries IID_IMenuPage, so the id must stay as it is.
MORVANE_INTERFACE_ID(IZEMButton, "{5195B947-6BC8-485E-A32B-6C7083CCB4E1}")

// One menu page: its four picture paths and its buttons.
struct IMenuPage : IDispatch {
    // PageData keeps a page's four pictures as background, image, select and action paths in
    // UTF-8, empty when unset; for a page not made by this component, the menu set reads only its
    // buttons.
    virtual HRESULT SetBackGround(BSTR FileName) = 0;
    virtual HRESULT SetAction(BSTR FileName) = 0;
    // ButtonGetAt together with get_ButtonsCount is how the menu set reads, by zero-based index,
    // the buttons of a page it did not make.
    virtual HRESULT ButtonAdd(IZEMButton* pButton) = 0;
    virtual HRESULT ButtonRemoveAt(int32_t ButtonNumber) = 0;
    virtual HRESULT ButtonGetAt(int32_t Index, IZEMButton** pButton) = 0;
    virtual HRESULT get_ButtonsCount(int32_t* pVal) = 0;
    virtual HRESULT SetSelect(BSTR FileName) = 0;
    virtual HRESULT SetImage(BSTR FileName) = 0;
};
MORVANE_INTERFACE_ID(IMenuPage, "{0716BD10-26BE-4464-B8CC-6A6E6959FEF7}")

// The menu set of a project: its pages in order.
struct IMenuCreater : IDispatch {
    // PageAdd accepts a null page and then adds a new CMenuPage; the indices of the other methods
    // are zero-based, and an index outside the current pages gets E_INVALIDARG.
    virtual HRESULT PageAdd(IMenuPage* pPage) = 0;
    virtual HRESULT PageRemoveAt(int32_t PageNumber) = 0;
    virtual HRESULT get_PagesCount(int32_t* pVal) = 0;
    // NewIndex is the page's final position, checked against the page count before the move.
    virtual HRESULT PageMove(int32_t PrevIndex, int32_t NewIndex) = 0;
    virtual HRESULT PageGetAt(int32_t PageNumber, IMenuPage** ppPage) = 0;
};
MORVANE_INTERFACE_ID(IMenuCreater, "{5079C958-DCC3-47D6-84D5-458E3B6DEA95}")

// What both layout wizards offer.
struct IWizardDVDBase : IDispatch {
    virtual HRESULT Apply() = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT get_isLoop(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_isLoop(VARIANT_BOOL pVal) = 0;
    virtual HRESULT get_isReturnToMenuAfterTitle(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_isReturnToMenuAfterTitle(VARIANT_BOOL pVal) = 0;
};
MORVANE_INTERFACE_ID(IWizardDVDBase, "{BFF8E37A-80CC-480D-8E65-A633F641356B}")

// A disc without menu that starts with the first title and chains the titles.
struct IWizardDVDWithoutMenu : IWizardDVDBase {};
// Adds no slots, so its table is that of IWizardDVDBase; it differs only in its interface id.
MORVANE_INTERFACE_ID(IWizardDVDWithoutMenu, "{BFF8E37A-80CC-480D-8E65-A633F641356A}")

// A disc that starts in a menu of text buttons, one per title.
struct IWizardDVDSimpleTextMenu : IWizardDVDBase {
    // Captions are per title index. This wizard also keeps a caption list that the private
    // CaptionAppend, CaptionRemoveAt and CaptionMove edit; the menu-less wizard has no such list.
    virtual HRESULT SetMovieCaption(int32_t nIndex, BSTR Caption) = 0;
    virtual HRESULT GetMovieCaption(int32_t nIndex, BSTR* Caption) = 0;
    virtual HRESULT get_FontSize(int32_t* pVal) = 0;
    virtual HRESULT put_FontSize(int32_t pVal) = 0;
    virtual HRESULT get_FontName(BSTR* pVal) = 0;
    virtual HRESULT put_FontName(BSTR pVal) = 0;
    virtual HRESULT get_FontColor(int32_t* pVal) = 0;
    virtual HRESULT put_FontColor(int32_t pVal) = 0;
    virtual HRESULT get_FontMode(int32_t* pVal) = 0;
    virtual HRESULT put_FontMode(int32_t pVal) = 0;
    virtual HRESULT get_ActionColor(int32_t* pVal) = 0;
    virtual HRESULT put_ActionColor(int32_t pVal) = 0;
    virtual HRESULT get_SelectColor(int32_t* pVal) = 0;
    virtual HRESULT put_SelectColor(int32_t pVal) = 0;
    virtual HRESULT get_BorderWidth(int32_t* pVal) = 0;
    virtual HRESULT put_BorderWidth(int32_t pVal) = 0;
    virtual HRESULT get_PrevPageButtonCaption(BSTR* pVal) = 0;
    virtual HRESULT put_PrevPageButtonCaption(BSTR pVal) = 0;
    virtual HRESULT get_NextPageButtonCaption(BSTR* pVal) = 0;
    virtual HRESULT put_NextPageButtonCaption(BSTR pVal) = 0;
    // The grid of title buttons per menu page, given as columns by rows.
    virtual HRESULT SetButtonCount(int32_t nCols, int32_t nRows) = 0;
    virtual HRESULT get_BorderGeometry(int32_t* pVal) = 0;
    virtual HRESULT put_BorderGeometry(int32_t pVal) = 0;
    virtual HRESULT get_ImageColor(int32_t* pVal) = 0;
    virtual HRESULT put_ImageColor(int32_t pVal) = 0;
};
MORVANE_INTERFACE_ID(IWizardDVDSimpleTextMenu, "{3D12E1B5-A145-49F3-BFA9-740C40A72AFF}")
