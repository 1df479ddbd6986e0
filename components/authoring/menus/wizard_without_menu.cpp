/*
 * Sets a project up to play without menus: Apply removes every menu page, makes first play jump to
 * title 0 and chains the titles. The dispatch table is empty.
 */
#include "components/authoring/menus/wizard_without_menu.h"

#include "components/authoring/menus/classes.h"
#include "components/authoring/menus/com_call.h"

namespace morvane::authoring::menus {

using Table = morvane::com::DispatchTable<IWizardDVDWithoutMenu>;

// The table is built with no entries, so late binding finds no names.
const Table& WizardWithoutMenuTable() {
    static const Table table(IID_IWizardDVDWithoutMenu, "IWizardDVDWithoutMenu", {});
    return table;
}

morvane::com::ClassDescription WizardDVDWithoutMenuClass() {
    morvane::com::ClassDescription description;
    description.clsid = CLSID_CWizardDVDWithoutMenu;
    description.name = "CWizardDVDWithoutMenu";
    description.interfaces = {{WizardWithoutMenuTable().Description(), IMPLTYPEFLAG_FDEFAULT}};
    return description;
}

HRESULT CWizardDVDWithoutMenu::GetClassInfo(ITypeInfo** ppTI) {
    return morvane::com::ComBoundary(
        [&] { return morvane::com::CreateClassTypeInfo(WizardDVDWithoutMenuClass(), ppTI); });
}

HRESULT CWizardDVDWithoutMenu::Apply() {
    return morvane::com::ComBoundary([&]() -> HRESULT {
        if (project_ == nullptr || project_->Project() == nullptr) {
            return E_UNEXPECTED;
        }
        IDVDCreater& project = *project_->Project();
        int32_t count = 0;
        HRESULT hr = project.get_MovieCount(&count);
        // Only a count of exactly zero stops here; it returns the count call's success code and
        // changes nothing.
        if (FAILED(hr) || count == 0) {
            return hr;
        }
        morvane::com::ComPtr<IMenuCreater> menus;
        hr = project.GetMenuCreater(menus.Put());
        if (FAILED(hr) || !menus) {
            return FAILED(hr) ? hr : E_POINTER;
        }
        // Each step runs only after the previous one succeeded, so hr ends as the first failure,
        // and the earlier steps stay done.
        hr = RemoveAllPages(*menus);
        if (SUCCEEDED(hr)) {
            hr = project.JumpToTitle(0);
        }
        if (SUCCEEDED(hr)) {
            hr = ChainTitles(project);
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

} // namespace morvane::authoring::menus
