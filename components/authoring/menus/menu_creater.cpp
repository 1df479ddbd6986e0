/*
 * Implements the menu set: an ordered vector of IMenuPage pointers that PageAdd, PageRemoveAt,
 * PageMove and PageGetAt edit by zero-based index, with IDispatch access through a table of
 * dispatch ids. Pages() turns that vector into PageData copies for the build, reading this
 * component's pages through their private snapshot and any other page through its public button
 * methods. Index arguments are checked against the current count, and a bad one gets E_INVALIDARG
 * without changing the vector.
 */
#include "components/authoring/menus/menu_creater.h"

#include "components/authoring/menus/classes.h"
#include "components/authoring/menus/com_call.h"
#include "components/authoring/menus/menu_internal.h"
#include "components/authoring/menus/zem_button.h"
#include "platform/com/runtime.h"

namespace morvane::authoring::menus {

using Table = morvane::com::DispatchTable<IMenuCreater>;

// Built once, on first call; dispatch ids 1 to 5 are how IDispatch callers reach the members, so
// renumbering changes what existing callers invoke.
const Table& MenuCreaterTable() {
    static const Table table(
        IID_IMenuCreater, "IMenuCreater",
        {
            Table::Method<&IMenuCreater::PageAdd>("PageAdd", 1, {"pPage"}),
            Table::Method<&IMenuCreater::PageRemoveAt>("PageRemoveAt", 2, {"PageNumber"}),
            Table::PropertyGet<&IMenuCreater::get_PagesCount>("PagesCount", 3, {"pVal"}),
            Table::Method<&IMenuCreater::PageMove>("PageMove", 4, {"PrevIndex", "NewIndex"}),
            Table::Method<&IMenuCreater::PageGetAt>("PageGetAt", 5, {"PageNumber", "ppPage"}),
        });
    return table;
}

namespace {

// Negative indices fail before the cast; with 3 pages, 0 to 2 pass and 3 fails.
bool ValidIndex(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

// A page made elsewhere than in this component: its buttons through its
// interface; its pictures cannot be read.
PageData ReadForeignPage(IMenuPage& page) {
    PageData data;
    int32_t count = 0;
    (void)page.get_ButtonsCount(&count);
    // A failed count leaves count at 0, giving a page with no buttons; a button whose fetch fails
    // or comes back null is skipped, so the buttons after it move up one place in the copy.
    for (int32_t i = 0; i < count; ++i) {
        morvane::com::ComPtr<IZEMButton> button;
        if (SUCCEEDED(page.ButtonGetAt(i, button.Put())) && button) {
            data.buttons.push_back(ReadButton(*button));
        }
    }
    return data;
}

} // namespace

// Answers the private menu-set interface with this object cast to that base, so Pages() can be
// reached by QueryInterface; every other id gets E_NOINTERFACE.
HRESULT CMenuCreater::QueryExtra(REFIID iid, void** out) {
    if (iid == IID_IVobrixMenuSetInternal) {
        *out = static_cast<IVobrixMenuSetInternal*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

morvane::com::ClassDescription MenuCreaterClass() {
    morvane::com::ClassDescription description;
    description.clsid = CLSID_CMenuCreater;
    description.name = "CMenuCreater";
    description.interfaces = {{MenuCreaterTable().Description(), IMPLTYPEFLAG_FDEFAULT}};
    return description;
}

HRESULT CMenuCreater::GetClassInfo(ITypeInfo** ppTI) {
    return morvane::com::ComBoundary(
        [&] { return morvane::com::CreateClassTypeInfo(MenuCreaterClass(), ppTI); });
}

HRESULT CMenuCreater::PageAdd(IMenuPage* pPage) {
    return morvane::com::ComBoundary([&] {
        // A null page is replaced by a new CMenuPage made through class creation; if that fails,
        // its status is returned and the set is unchanged. Nothing stops the same page being added
        // twice, which leaves two entries for one object.
        morvane::com::ComPtr<IMenuPage> page(pPage);
        if (!page) {
            const HRESULT hr = morvane::com::CreateInstance(CLSID_CMenuPage, page);
            if (FAILED(hr)) {
                return hr;
            }
        }
        pages_.push_back(std::move(page));
        return S_OK;
    });
}

// The pages after the removed one each move down one index.
HRESULT CMenuCreater::PageRemoveAt(int32_t PageNumber) {
    if (!ValidIndex(PageNumber, pages_.size())) {
        return E_INVALIDARG;
    }
    pages_.erase(pages_.begin() + PageNumber);
    return S_OK;
}

HRESULT CMenuCreater::get_PagesCount(int32_t* pVal) {
    return StoreOut(pVal, static_cast<int32_t>(pages_.size()));
}

// NewIndex is checked against the count before the erase, so it may name the last place: with
// pages A, B, C, moving 0 to 2 erases A to leave B, C, then inserts at 2 to give B, C, A.
HRESULT CMenuCreater::PageMove(int32_t PrevIndex, int32_t NewIndex) {
    if (!ValidIndex(PrevIndex, pages_.size()) || NewIndex < 0 ||
        static_cast<size_t>(NewIndex) >= pages_.size()) {
        return E_INVALIDARG;
    }
    morvane::com::ComPtr<IMenuPage> page = std::move(pages_[PrevIndex]);
    pages_.erase(pages_.begin() + PrevIndex);
    // Cannot fail: the vector keeps the capacity it had before the erase.
    pages_.insert(pages_.begin() + NewIndex, std::move(page));
    return S_OK;
}

// *ppPage is cleared first, so every failure returns a null pointer; for a valid index the result
// is that of QueryInterface for IMenuPage on the stored page.
HRESULT CMenuCreater::PageGetAt(int32_t PageNumber, IMenuPage** ppPage) {
    if (ppPage == nullptr) {
        return E_POINTER;
    }
    *ppPage = nullptr;
    if (!ValidIndex(PageNumber, pages_.size())) {
        return E_INVALIDARG;
    }
    return pages_[PageNumber]->QueryInterface(IID_IMenuPage, reinterpret_cast<void**>(ppPage));
}

// One PageData per page, in set order; pages that answer IVobrixMenuPageInternal give their own
// Snapshot, and the others are read by ReadForeignPage, whose picture paths stay empty.
std::vector<PageData> CMenuCreater::Pages() {
    std::vector<PageData> pages;
    pages.reserve(pages_.size());
    for (const auto& page : pages_) {
        morvane::com::ComPtr<IVobrixMenuPageInternal> internal;
        if (SUCCEEDED(page.As(internal))) {
            pages.push_back(internal->Snapshot());
        } else {
            pages.push_back(ReadForeignPage(*page));
        }
    }
    return pages;
}

} // namespace morvane::authoring::menus
