/*
 * Creation functions for the five menu classes, each a thin wrapper over one template that checks
 * the out pointer, refuses aggregation and then makes the object, asking it for riid.
 */
#include "components/authoring/menus/classes.h"

#include "components/authoring/menus/menu_creater.h"
#include "components/authoring/menus/menu_page.h"
#include "components/authoring/menus/wizard_simple_text_menu.h"
#include "components/authoring/menus/wizard_without_menu.h"
#include "components/authoring/menus/zem_button.h"

namespace morvane::authoring::menus {

namespace {

// *ppv is nulled right after the pointer check, so a refused aggregation and any failed creation
// both leave the caller a null pointer.
template <class T> HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
    // A null out pointer is refused before anything is written.
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // An outer unknown is refused outright; none of these classes can be aggregated.
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    // The status is CreateObject's, returned unchanged.
    return morvane::com::CreateObject<T>(riid, ppv);
}

} // namespace

// The five functions differ only in the class given to Create.
HRESULT CreateZEMButton(IUnknown* outer, REFIID riid, void** ppv) {
    return Create<CZEMButton>(outer, riid, ppv);
}

HRESULT CreateMenuPage(IUnknown* outer, REFIID riid, void** ppv) {
    return Create<CMenuPage>(outer, riid, ppv);
}

HRESULT CreateMenuCreater(IUnknown* outer, REFIID riid, void** ppv) {
    return Create<CMenuCreater>(outer, riid, ppv);
}

HRESULT CreateWizardDVDWithoutMenu(IUnknown* outer, REFIID riid, void** ppv) {
    return Create<CWizardDVDWithoutMenu>(outer, riid, ppv);
}

HRESULT CreateWizardDVDSimpleTextMenu(IUnknown* outer, REFIID riid, void** ppv) {
    return Create<CWizardDVDSimpleTextMenu>(outer, riid, ppv);
}

} // namespace morvane::authoring::menus
