/*
 * Implements one COM menu page. A dispatch table exposes its eight methods to automation callers
 * by name and DISPID, four setters keep the picture paths, and the button list is grown, shrunk
 * and read by index. Snapshot gives the menu set, through the internal interface, a UTF-8 copy of
 * the paths and of every button in list order.
 */
#include "components/authoring/menus/menu_page.h"

#include "components/authoring/menus/classes.h"
#include "components/authoring/menus/com_call.h"
#include "components/authoring/menus/zem_button.h"
#include "platform/com/runtime.h"

namespace morvane::authoring::menus {

using Table = morvane::com::DispatchTable<IMenuPage>;

// Built once, on the first call, as a function-local static. The DISPIDs 1 to 8 and the parameter
// names are what late-bound callers see, so changing them changes the automation interface.
const Table& MenuPageTable() {
    static const Table table(
        IID_IMenuPage, "IMenuPage",
        {
            Table::Method<&IMenuPage::SetBackGround>("SetBackGround", 1, {"FileName"}),
            Table::Method<&IMenuPage::SetAction>("SetAction", 2, {"FileName"}),
            Table::Method<&IMenuPage::ButtonAdd>("ButtonAdd", 3, {"pButton"}),
            Table::Method<&IMenuPage::ButtonRemoveAt>("ButtonRemoveAt", 4, {"ButtonNumber"}),
            Table::Method<&IMenuPage::ButtonGetAt>("ButtonGetAt", 5, {"Index", "pButton"}),
            Table::PropertyGet<&IMenuPage::get_ButtonsCount>("ButtonsCount", 6, {"pVal"}),
            Table::Method<&IMenuPage::SetSelect>("SetSelect", 7, {"FileName"}),
            Table::Method<&IMenuPage::SetImage>("SetImage", 8, {"FileName"}),
        });
    return table;
}

namespace {

// Stores a copy of `value` (null stays null); the old string goes only after
// the copy exists, so passing the stored string is harmless.
HRESULT StoreString(morvane::com::Bstr& field, BSTR value) {
    return morvane::com::ComBoundary([&] {
        field = morvane::com::Bstr(static_cast<const OLECHAR*>(value));
        return S_OK;
    });
}

// The sign test comes before the cast, so an index of -1 is rejected instead of turning into a
// huge unsigned value; with 3 buttons only 0, 1 and 2 pass.
bool ValidIndex(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

// GetClassInfo builds its type information from this description, where IMPLTYPEFLAG_FDEFAULT
// marks IMenuPage as the default interface.
morvane::com::ClassDescription MenuPageClass() {
    morvane::com::ClassDescription description;
    description.clsid = CLSID_CMenuPage;
    description.name = "CMenuPage";
    description.interfaces = {{MenuPageTable().Description(), IMPLTYPEFLAG_FDEFAULT}};
    return description;
}

HRESULT CMenuPage::GetClassInfo(ITypeInfo** ppTI) {
    return morvane::com::ComBoundary(
        [&] { return morvane::com::CreateClassTypeInfo(MenuPageClass(), ppTI); });
}

HRESULT CMenuPage::SetBackGround(BSTR FileName) {
    return StoreString(background_, FileName);
}

HRESULT CMenuPage::SetAction(BSTR FileName) {
    return StoreString(action_, FileName);
}

HRESULT CMenuPage::SetSelect(BSTR FileName) {
    return StoreString(select_, FileName);
}

HRESULT CMenuPage::SetImage(BSTR FileName) {
    return StoreString(image_, FileName);
}

HRESULT CMenuPage::ButtonAdd(IZEMButton* pButton) {
    return morvane::com::ComBoundary([&] {
        morvane::com::ComPtr<IZEMButton> button(pButton);
        if (!button) {
            const HRESULT hr = morvane::com::CreateInstance(CLSID_CZEMButton, button);
            // When the new button cannot be created, its error is returned and the list stays as
            // it was.
            if (FAILED(hr)) {
                return hr;
            }
        }
        buttons_.push_back(std::move(button));
        return S_OK;
    });
}

HRESULT CMenuPage::ButtonRemoveAt(int32_t ButtonNumber) {
    if (!ValidIndex(ButtonNumber, buttons_.size())) {
        return E_INVALIDARG;
    }
    // Later buttons move down one place, so removing index 3 of 5 leaves the old index 4 at index
    // 3.
    buttons_.erase(buttons_.begin() + ButtonNumber);
    return S_OK;
}

HRESULT CMenuPage::ButtonGetAt(int32_t Index, IZEMButton** pButton) {
    if (pButton == nullptr) {
        return E_POINTER;
    }
    *pButton = nullptr;
    // The out value is already null at this point, so a caller that gets E_INVALIDARG is handed no
    // button.
    if (!ValidIndex(Index, buttons_.size())) {
        return E_INVALIDARG;
    }
    return buttons_[Index].CopyTo(pButton);
}

HRESULT CMenuPage::get_ButtonsCount(int32_t* pVal) {
    return StoreOut(pVal, static_cast<int32_t>(buttons_.size()));
}

PageData CMenuPage::Snapshot() {
    PageData page;
    page.background = background_.Utf8();
    page.image = image_.Utf8();
    page.select = select_.Utf8();
    page.action = action_.Utf8();
    // Buttons are copied in list order, each one read through ReadButton, so index N of the
    // snapshot is the button ButtonGetAt(N) returns.
    page.buttons.reserve(buttons_.size());
    for (const auto& button : buttons_) {
        page.buttons.push_back(ReadButton(*button));
    }
    return page;
}

} // namespace morvane::authoring::menus
