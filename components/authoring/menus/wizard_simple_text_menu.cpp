/*
 * Builds a disc whose first play lands in text-button menus. Apply clears the project's menu
 * pages, chains the titles, points the disc at menu 0 and then lays out one page per grid's worth
 * of titles, drawing each page into picture files in the project's temporary folder. The caption
 * list, the style properties and the button grid are set beforehand, through the dispatch table or
 * the interface, and Apply reads all of them. SetButtonCount also overwrites the font size. Every
 * picture path handed to a page is recorded in tempFiles_, and the next Apply or Close unlinks
 * those files, so they live only until then.
 */
#include "components/authoring/menus/wizard_simple_text_menu.h"

#include <cmath>

#include <unistd.h>

#include "components/authoring/menus/classes.h"
#include "components/authoring/menus/com_call.h"
#include "platform/com/runtime.h"

namespace morvane::authoring::menus {

using Table = morvane::com::DispatchTable<IWizardDVDSimpleTextMenu>;
using I = IWizardDVDSimpleTextMenu;

// Late-binding table for the interface: a property's get and put share one dispatch id, the ids
// run from 104 to 117, and the static local is built once on first call and then shared by every
// instance.
const Table& WizardSimpleTextMenuTable() {
    static const Table table(
        IID_IWizardDVDSimpleTextMenu, "IWizardDVDSimpleTextMenu",
        {
            Table::Method<&I::SetMovieCaption>("SetMovieCaption", 104, {"nIndex", "Caption"}),
            Table::Method<&I::GetMovieCaption>("GetMovieCaption", 105, {"nIndex", "Caption"},
                                               morvane::com::Retval::Last),
            Table::PropertyGet<&I::get_FontSize>("FontSize", 106, {"pVal"}),
            Table::PropertyPut<&I::put_FontSize>("FontSize", 106, {"pVal"}),
            Table::PropertyGet<&I::get_FontName>("FontName", 107, {"pVal"}),
            Table::PropertyPut<&I::put_FontName>("FontName", 107, {"pVal"}),
            Table::PropertyGet<&I::get_FontColor>("FontColor", 108, {"pVal"}),
            Table::PropertyPut<&I::put_FontColor>("FontColor", 108, {"pVal"}),
            Table::PropertyGet<&I::get_FontMode>("FontMode", 109, {"pVal"}),
            Table::PropertyPut<&I::put_FontMode>("FontMode", 109, {"pVal"}),
            Table::PropertyGet<&I::get_ActionColor>("ActionColor", 110, {"pVal"}),
            Table::PropertyPut<&I::put_ActionColor>("ActionColor", 110, {"pVal"}),
            Table::PropertyGet<&I::get_SelectColor>("SelectColor", 111, {"pVal"}),
            Table::PropertyPut<&I::put_SelectColor>("SelectColor", 111, {"pVal"}),
            Table::PropertyGet<&I::get_BorderWidth>("BorderWidth", 112, {"pVal"}),
            Table::PropertyPut<&I::put_BorderWidth>("BorderWidth", 112, {"pVal"}),
            Table::PropertyGet<&I::get_PrevPageButtonCaption>("PrevPageButtonCaption", 113,
                                                              {"pVal"}),
            Table::PropertyPut<&I::put_PrevPageButtonCaption>("PrevPageButtonCaption", 113,
                                                              {"pVal"}),
            Table::PropertyGet<&I::get_NextPageButtonCaption>("NextPageButtonCaption", 114,
                                                              {"pVal"}),
            Table::PropertyPut<&I::put_NextPageButtonCaption>("NextPageButtonCaption", 114,
                                                              {"pVal"}),
            Table::Method<&I::SetButtonCount>("SetButtonCount", 115, {"nCols", "nRows"}),
            Table::PropertyGet<&I::get_BorderGeometry>("BorderGeometry", 116, {"pVal"}),
            Table::PropertyPut<&I::put_BorderGeometry>("BorderGeometry", 116, {"pVal"}),
            Table::PropertyGet<&I::get_ImageColor>("ImageColor", 117, {"pVal"}),
            Table::PropertyPut<&I::put_ImageColor>("ImageColor", 117, {"pVal"}),
        });
    return table;
}

namespace {

// Output height / design height, as the pictures are scaled.
constexpr double kPerDesignLine = 0.001851851851851852;

// Negatives are rejected before the cast, so a value such as -1 never becomes a huge size_t that
// could slip past the size check.
bool ValidIndex(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

// Shared by every string property setter and by SetMovieCaption, so each one replaces its field in
// the same way.
HRESULT StoreString(morvane::com::Bstr& field, BSTR value) {
    return morvane::com::ComBoundary([&] {
        // Copied before the old value goes: passing the stored string is harmless.
        field = morvane::com::Bstr(static_cast<const OLECHAR*>(value));
        return S_OK;
    });
}

// Shared string getter: a null out pointer gives E_POINTER, and *out is cleared before the copy,
// so a copy that does not complete leaves the caller holding null rather than a stale pointer.
HRESULT CopyString(const morvane::com::Bstr& field, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    return morvane::com::ComBoundary([&] {
        *out = nullptr;
        *out = field.Copy();
        return S_OK;
    });
}

} // namespace

morvane::com::ClassDescription WizardDVDSimpleTextMenuClass() {
    morvane::com::ClassDescription description;
    description.clsid = CLSID_CWizardDVDSimpleTextMenu;
    description.name = "CWizardDVDSimpleTextMenu";
    description.interfaces = {{WizardSimpleTextMenuTable().Description(), IMPLTYPEFLAG_FDEFAULT}};
    return description;
}

// Type info is built anew from the class description on every call.
HRESULT CWizardDVDSimpleTextMenu::GetClassInfo(ITypeInfo** ppTI) {
    return morvane::com::ComBoundary(
        [&] { return morvane::com::CreateClassTypeInfo(WizardDVDSimpleTextMenuClass(), ppTI); });
}

// ---- captions -------------------------------------------------------------

HRESULT CWizardDVDSimpleTextMenu::SetMovieCaption(int32_t nIndex, BSTR Caption) {
    // Only an existing caption can be replaced; the list grows only through CaptionAppend, so an
    // index at or past the end gives E_INVALIDARG.
    if (!ValidIndex(nIndex, captions_.size())) {
        return E_INVALIDARG;
    }
    return StoreString(captions_[nIndex], Caption);
}

HRESULT CWizardDVDSimpleTextMenu::GetMovieCaption(int32_t nIndex, BSTR* Caption) {
    // A null out pointer returns S_OK with nothing written.
    if (Caption == nullptr) {
        return S_OK;
    }
    *Caption = nullptr;
    // *Caption is already null at this point, so a bad index leaves the caller with null alongside
    // E_INVALIDARG.
    if (!ValidIndex(nIndex, captions_.size())) {
        return E_INVALIDARG;
    }
    return CopyString(captions_[nIndex], Caption);
}

HRESULT CWizardDVDSimpleTextMenu::CaptionAppend(const OLECHAR* caption) {
    return morvane::com::ComBoundary([&] {
        // The caption is appended at the end, so it takes index captions_.size() - 1, in step with
        // a title added last.
        captions_.emplace_back(caption);
        return S_OK;
    });
}

HRESULT CWizardDVDSimpleTextMenu::CaptionRemoveAt(int32_t index) {
    if (!ValidIndex(index, captions_.size())) {
        return E_INVALIDARG;
    }
    // Erasing shifts every later caption down by one; for example, removing index 1 from [A,B,C]
    // leaves C at index 1.
    captions_.erase(captions_.begin() + index);
    return S_OK;
}

HRESULT CWizardDVDSimpleTextMenu::CaptionMove(int32_t curIndex, int32_t newIndex) {
    // As the project moves its titles: out-of-range indexes change nothing.
    if (!ValidIndex(curIndex, captions_.size()) || !ValidIndex(newIndex, captions_.size())) {
        return S_OK;
    }
    // Both indexes were checked against the size before the erase, so newIndex may be the last
    // slot, which after the erase is the end position. For example, moving index 0 to 2 in [A,B,C]
    // takes out A, leaves [B,C], and the insert at 2 gives [B,C,A].
    morvane::com::Bstr caption = std::move(captions_[curIndex]);
    captions_.erase(captions_.begin() + curIndex);
    // Cannot fail: the vector keeps the capacity it had before the erase.
    captions_.insert(captions_.begin() + newIndex, std::move(caption));
    return S_OK;
}

// ---- properties -----------------------------------------------------------

HRESULT CWizardDVDSimpleTextMenu::get_FontSize(int32_t* pVal) {
    return StoreOut(pVal, fontSize_);
}
// The size is stored as given; a later successful SetButtonCount replaces it with the grid's font
// size.
HRESULT CWizardDVDSimpleTextMenu::put_FontSize(int32_t pVal) {
    fontSize_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_FontName(BSTR* pVal) {
    return CopyString(fontName_, pVal);
}
HRESULT CWizardDVDSimpleTextMenu::put_FontName(BSTR pVal) {
    return StoreString(fontName_, pVal);
}
HRESULT CWizardDVDSimpleTextMenu::get_FontColor(int32_t* pVal) {
    return StoreOut(pVal, fontColor_);
}
HRESULT CWizardDVDSimpleTextMenu::put_FontColor(int32_t pVal) {
    fontColor_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_FontMode(int32_t* pVal) {
    return StoreOut(pVal, fontMode_);
}
HRESULT CWizardDVDSimpleTextMenu::put_FontMode(int32_t pVal) {
    fontMode_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_ActionColor(int32_t* pVal) {
    return StoreOut(pVal, actionColor_);
}
HRESULT CWizardDVDSimpleTextMenu::put_ActionColor(int32_t pVal) {
    actionColor_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_SelectColor(int32_t* pVal) {
    return StoreOut(pVal, selectColor_);
}
HRESULT CWizardDVDSimpleTextMenu::put_SelectColor(int32_t pVal) {
    selectColor_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_BorderWidth(int32_t* pVal) {
    return StoreOut(pVal, borderWidth_);
}
HRESULT CWizardDVDSimpleTextMenu::put_BorderWidth(int32_t pVal) {
    borderWidth_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_PrevPageButtonCaption(BSTR* pVal) {
    return CopyString(prevCaption_, pVal);
}
// LayOutPage may put both page-button captions back to their defaults when ChooseNavigationWidths
// asks for it.
HRESULT CWizardDVDSimpleTextMenu::put_PrevPageButtonCaption(BSTR pVal) {
    return StoreString(prevCaption_, pVal);
}
HRESULT CWizardDVDSimpleTextMenu::get_NextPageButtonCaption(BSTR* pVal) {
    return CopyString(nextCaption_, pVal);
}
HRESULT CWizardDVDSimpleTextMenu::put_NextPageButtonCaption(BSTR pVal) {
    return StoreString(nextCaption_, pVal);
}
HRESULT CWizardDVDSimpleTextMenu::get_BorderGeometry(int32_t* pVal) {
    return StoreOut(pVal, borderGeometry_);
}
HRESULT CWizardDVDSimpleTextMenu::put_BorderGeometry(int32_t pVal) {
    borderGeometry_ = pVal;
    return S_OK;
}
HRESULT CWizardDVDSimpleTextMenu::get_ImageColor(int32_t* pVal) {
    return StoreOut(pVal, imageColor_);
}
HRESULT CWizardDVDSimpleTextMenu::put_ImageColor(int32_t pVal) {
    imageColor_ = pVal;
    return S_OK;
}

// ChooseButtonGrid fits the requested columns and rows into area_. When no fit is found, the old
// grid and font size stay and S_FALSE, a success code, is returned. On success the font size is
// overwritten as well, so put_FontSize must be called after this method to take effect.
HRESULT CWizardDVDSimpleTextMenu::SetButtonCount(int32_t nCols, int32_t nRows) {
    const std::optional<GridChoice> choice = ChooseButtonGrid(area_, nCols, nRows);
    if (!choice) {
        return S_FALSE;
    }
    grid_ = choice->grid;
    fontSize_ = choice->fontSize;
    return S_OK;
}

// ---- layout ---------------------------------------------------------------

void CWizardDVDSimpleTextMenu::DeleteTempFiles() noexcept {
    // The unlink results are ignored and the list is cleared anyway, so a file that could not be
    // removed is not tried again.
    for (const std::string& path : tempFiles_) {
        ::unlink(path.c_str());
    }
    tempFiles_.clear();
}

HRESULT CWizardDVDSimpleTextMenu::Close() {
    DeleteTempFiles();
    return S_OK;
}

// Takes a snapshot of the style settings for one page. The signed colour fields are cast bit for
// bit to uint32_t, and textHighlight is true only for border geometry kTextHighlight.
PageStyle CWizardDVDSimpleTextMenu::Style() const {
    PageStyle style;
    style.fontName = fontName_.Utf8();
    style.fontSize = fontSize_;
    style.backgroundColor = backgroundColor_;
    style.fontColor = static_cast<uint32_t>(fontColor_);
    style.imageColor = static_cast<uint32_t>(imageColor_);
    style.selectColor = static_cast<uint32_t>(selectColor_);
    style.actionColor = static_cast<uint32_t>(actionColor_);
    style.textHighlight = borderGeometry_ == kTextHighlight;
    return style;
}

HRESULT CWizardDVDSimpleTextMenu::AddButton(IMenuPage& page,
                                            morvane::com::ComPtr<IZEMButton>& button) {
    // Each step runs only if the previous one succeeded, so hr holds the first failure; if
    // SetBorder fails, the button is already on the page.
    HRESULT hr = morvane::com::CreateInstance(CLSID_CZEMButton, button);
    if (SUCCEEDED(hr)) {
        hr = page.ButtonAdd(button.get());
    }
    // In the text-highlight style, LayOutPage attaches image, select and action pictures instead,
    // so no border is set here.
    if (SUCCEEDED(hr) && borderGeometry_ != kTextHighlight) {
        // Nothing draws borders; the settings are handed on as they are.
        hr = button->SetBorder(borderGeometry_, borderWidth_, imageColor_, actionColor_,
                               selectColor_);
    }
    return hr;
}

HRESULT CWizardDVDSimpleTextMenu::Apply() {
    return morvane::com::ComBoundary([&]() -> HRESULT {
        // This runs before any check, so even an Apply that returns early removes the previous
        // pictures.
        DeleteTempFiles();
        if (project_ == nullptr || project_->Project() == nullptr) {
            return E_UNEXPECTED;
        }
        IDVDCreater& project = *project_->Project();
        int32_t titleCount = 0;
        HRESULT hr = project.get_MovieCount(&titleCount);
        // A failed count, or no titles, leaves the project untouched; for zero titles, hr is the
        // count call's success code.
        if (FAILED(hr) || titleCount <= 0) {
            return hr;
        }
        // The pictures go into the temporary folder; without one there is
        // nowhere to draw them, and nothing is changed.
        const std::string folder = project_->TempFolder();
        if (folder.empty()) {
            return E_UNEXPECTED;
        }
        morvane::com::ComPtr<IMenuCreater> menus;
        hr = project.GetMenuCreater(menus.Put());
        if (FAILED(hr) || !menus) {
            return FAILED(hr) ? hr : E_POINTER;
        }
        // Order matters: the old pages go before new ones are added, and the disc is pointed at
        // menu 0 before any page exists. A failure partway returns at once, and the steps already
        // done stay done.
        if (FAILED(hr = RemoveAllPages(*menus)) || FAILED(hr = ChainTitles(project)) ||
            FAILED(hr = project.JumpToMenu(0))) {
            return hr;
        }

        // One set of fonts for all pages, released with its caches at the end.
        const DrawingService drawing;
        // The output height fixes the scale in LayOutPage: 576 when the first title is PAL,
        // otherwise 480.
        const int outputHeight = project_->FirstTitleIsPal() ? 576 : 480;
        const int32_t perPage = grid_.columns * grid_.rows;
        // The division rounds up: 7 titles in a 3×2 grid (6 per page) give ceil(7/6) = 2 pages,
        // and the second page holds one button.
        const auto pageCount =
            static_cast<int32_t>(std::ceil(static_cast<double>(titleCount) / perPage));
        // Each page is drawn and attached before the next one starts. A failing page stops the
        // loop, and the earlier pages stay, with their files listed in tempFiles_.
        for (int32_t page = 0; page < pageCount; ++page) {
            hr = LayOutPage(drawing, *menus, folder, page, pageCount, outputHeight);
            if (FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    });
}

HRESULT CWizardDVDSimpleTextMenu::LayOutPage(const DrawingService& drawing, IMenuCreater& menus,
                                             const std::string& folder, int32_t pageIndex,
                                             int32_t pageCount, int outputHeight) {
    const double scale = outputHeight * kPerDesignLine;
    const PageStyle style = Style();
    // The canvas collects this page's labels until SaveLayers writes them to files in folder.
    PageCanvas canvas(drawing, folder, pageIndex, outputHeight, style);

    morvane::com::ComPtr<IMenuPage> page;
    HRESULT hr = morvane::com::CreateInstance(CLSID_CMenuPage, page);
    // The page joins the menu before any button is added; if this fails, nothing has been drawn
    // yet.
    if (FAILED(hr) || FAILED(hr = menus.PageAdd(page.get()))) {
        return hr;
    }

    // Title buttons, column by column, each column from top to bottom.
    const int64_t perPage = int64_t{grid_.columns} * grid_.rows;
    bool pageFull = false;
    for (int32_t c = 0; c < grid_.columns && !pageFull; ++c) {
        for (int32_t r = 0; r < grid_.rows; ++r) {
            // Titles are numbered column by column: on page 1 of a 3×2 grid, column 1 row 0 is 1×6
            // + 1×2 + 0 = title 8.
            const int64_t title = pageIndex * perPage + int64_t{c} * grid_.rows + r;
            // The loop stops at the caption count, not at the project's title count. pageFull ends
            // the outer loop too, so the rest of a last page stays empty.
            if (title >= static_cast<int64_t>(captions_.size())) {
                pageFull = true;
                break;
            }
            const int32_t x = area_.left + c * grid_.columnPitch;
            const int32_t y = area_.top + r * grid_.rowPitch;
            // EvenLineSpan turns the design y and height into the button rectangle's start and
            // height at this scale, while the label is drawn at the unscaled design rectangle.
            const LineSpan lines = EvenLineSpan(y, grid_.buttonHeight, scale);
            morvane::com::ComPtr<IZEMButton> button;
            if (FAILED(hr = AddButton(*page, button)) ||
                FAILED(hr = button->JumpToTitle(static_cast<int32_t>(title), 0)) ||
                FAILED(hr = button->SetRect(x, lines.start, grid_.buttonWidth, lines.height))) {
                return hr;
            }
            canvas.DrawLabel(captions_[title].Utf8(),
                             DesignRect{double(x), double(y), double(grid_.buttonWidth),
                                        double(grid_.buttonHeight)},
                             LabelFont::Caption);
        }
    }

    // Page buttons: as wide as their captions need, within limits.
    const NavigationWidths widths = ChooseNavigationWidths(
        canvas.MeasureLabel(prevCaption_.Utf8()), canvas.MeasureLabel(nextCaption_.Utf8()));
    // When ChooseNavigationWidths reports resetCaptions, both fields themselves go back to their
    // defaults, so later pages and the getters see the defaults too. The widths were measured on
    // the old captions.
    if (widths.resetCaptions) {
        prevCaption_ = morvane::com::Bstr("< back");
        nextCaption_ = morvane::com::Bstr("next >");
    }
    // The navigation row sits kNavigationHeight above the bottom edge of the area.
    const int32_t top = area_.bottom - kNavigationHeight;
    struct Navigation {
        const morvane::com::Bstr& caption;
        int32_t left, width, target;
        bool active;
    };
    // Previous is active on every page but the first, and next on every page but the last; their
    // targets are the page indexes on either side.
    const Navigation navigation[] = {
        {prevCaption_, area_.left, widths.previous, pageIndex - 1, pageIndex > 0},
        {nextCaption_, area_.left + widths.nextOffset, widths.next, pageIndex + 1,
         pageIndex != pageCount - 1},
    };
    for (const Navigation& nav : navigation) {
        const DesignRect rect{double(nav.left), double(top), double(nav.width),
                              double(kNavigationHeight)};
        // Inactive entries get no button object. They are drawn greyed only when there is more
        // than one page, so a single page shows no navigation at all.
        if (nav.active) {
            const LineSpan lines = EvenLineSpan(top, kNavigationHeight, scale);
            morvane::com::ComPtr<IZEMButton> button;
            if (FAILED(hr = AddButton(*page, button)) ||
                FAILED(hr = button->JumpToPage(nav.target)) ||
                FAILED(hr = button->SetRect(nav.left, lines.start, nav.width, lines.height))) {
                return hr;
            }
            canvas.DrawLabel(nav.caption.Utf8(), rect, LabelFont::Navigation);
        } else if (pageCount != 1) {
            canvas.DrawDisabledLabel(nav.caption.Utf8(), rect);
        }
    }

    // The pictures, which this wizard deletes again on the next Apply or Close.
    const LayerPaths paths = canvas.SaveLayers();
    // Each path is added to tempFiles_ before the page call, so even a failed attach leaves the
    // file listed for deletion.
    const auto attach = [&](HRESULT (IMenuPage::*set)(BSTR), const std::string& path) {
        morvane::com::Bstr value(path);
        tempFiles_.push_back(path);
        return (page.get()->*set)(value.get());
    };
    // The background picture is attached on every page.
    if (FAILED(hr = attach(&IMenuPage::SetBackGround, paths.background))) {
        return hr;
    }
    // The image, select and action layers are attached only in the text-highlight style.
    if (style.textHighlight) {
        if (FAILED(hr = attach(&IMenuPage::SetImage, paths.image)) ||
            FAILED(hr = attach(&IMenuPage::SetSelect, paths.select)) ||
            FAILED(hr = attach(&IMenuPage::SetAction, paths.action))) {
            return hr;
        }
    }
    return S_OK;
}

} // namespace morvane::authoring::menus
