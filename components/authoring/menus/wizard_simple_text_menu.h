// CWizardDVDSimpleTextMenu: a disc that starts in a menu of text buttons, one
// per title, laid out column by column over as many pages as needed, with
// previous and next page buttons. It draws the pages' pictures into the
// project's temporary folder and deletes them again (next Apply, Close).
//
// Late binding reaches its own members (dispatch ids 104 to 117) by name; the
// four members it shares with the menu-less wizard only through the interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/authoring/menus/page_canvas.h"
#include "components/authoring/menus/text_menu_layout.h"
#include "components/authoring/menus/wizard_base.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

namespace morvane::authoring::menus {

const morvane::com::DispatchTable<IWizardDVDSimpleTextMenu>& WizardSimpleTextMenuTable();

// The highlight style in which a button's highlight is its own caption
// recoloured.
inline constexpr int32_t kTextHighlight = 5;

class CWizardDVDSimpleTextMenu final
    : public WizardBase<CWizardDVDSimpleTextMenu, IWizardDVDSimpleTextMenu> {
public:
    MORVANE_COM_DISPATCH(WizardSimpleTextMenuTable())

    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // Deletes the pictures of the last Apply; then, when the project has
    // titles, replaces the menu pages, chains the titles, starts the disc in
    // the menu and draws every page.
    HRESULT Apply() override;
    // Deletes the pictures of the last Apply.
    HRESULT Close() override;

    HRESULT SetMovieCaption(int32_t nIndex, BSTR Caption) override;
    HRESULT GetMovieCaption(int32_t nIndex, BSTR* Caption) override;
    HRESULT get_FontSize(int32_t* pVal) override;
    HRESULT put_FontSize(int32_t pVal) override;
    HRESULT get_FontName(BSTR* pVal) override;
    HRESULT put_FontName(BSTR pVal) override;
    HRESULT get_FontColor(int32_t* pVal) override;
    HRESULT put_FontColor(int32_t pVal) override;
    HRESULT get_FontMode(int32_t* pVal) override;
    HRESULT put_FontMode(int32_t pVal) override;
    HRESULT get_ActionColor(int32_t* pVal) override;
    HRESULT put_ActionColor(int32_t pVal) override;
    HRESULT get_SelectColor(int32_t* pVal) override;
    HRESULT put_SelectColor(int32_t pVal) override;
    HRESULT get_BorderWidth(int32_t* pVal) override;
    HRESULT put_BorderWidth(int32_t pVal) override;
    HRESULT get_PrevPageButtonCaption(BSTR* pVal) override;
    HRESULT put_PrevPageButtonCaption(BSTR pVal) override;
    HRESULT get_NextPageButtonCaption(BSTR* pVal) override;
    HRESULT put_NextPageButtonCaption(BSTR pVal) override;
    // S_FALSE, changing nothing, for more than 30 buttons per page (or a
    // count that is not positive).
    HRESULT SetButtonCount(int32_t nCols, int32_t nRows) override;
    HRESULT get_BorderGeometry(int32_t* pVal) override;
    HRESULT put_BorderGeometry(int32_t pVal) override;
    HRESULT get_ImageColor(int32_t* pVal) override;
    HRESULT put_ImageColor(int32_t pVal) override;

    // The caption list, kept in step with the project's titles.
    HRESULT CaptionAppend(const OLECHAR* caption) override;
    HRESULT CaptionRemoveAt(int32_t index) override;
    HRESULT CaptionMove(int32_t curIndex, int32_t newIndex) override;

private:
    void DeleteTempFiles() noexcept;
    PageStyle Style() const;
    HRESULT LayOutPage(const DrawingService& drawing, IMenuCreater& menus,
                       const std::string& folder, int32_t pageIndex, int32_t pageCount,
                       int outputHeight);
    HRESULT AddButton(IMenuPage& page, morvane::com::ComPtr<IZEMButton>& button);

    std::vector<morvane::com::Bstr> captions_;
    std::vector<std::string> tempFiles_;
    int32_t fontSize_ = 24;
    morvane::com::Bstr fontName_{"Verdana"};
    int32_t fontColor_ = static_cast<int32_t>(0xFFFFFFFFu);
    int32_t fontMode_ = 0;
    int32_t borderWidth_ = 0;
    int32_t actionColor_ = static_cast<int32_t>(0xFFF0FF00u);
    int32_t selectColor_ = static_cast<int32_t>(0xFFF0FF00u);
    int32_t imageColor_ = static_cast<int32_t>(kKeyColor);
    uint32_t backgroundColor_ = 0xFF3A6EA5u;
    int32_t borderGeometry_ = kTextHighlight;
    morvane::com::Bstr prevCaption_{"< back"};
    morvane::com::Bstr nextCaption_{"next >"};
    LayoutArea area_ = kTitleSafeArea;
    ButtonGrid grid_;
};

} // namespace morvane::authoring::menus
