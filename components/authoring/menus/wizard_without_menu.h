// CWizardDVDWithoutMenu: a disc without menu. It starts with the first title
// and chains the titles one after another. It offers no late binding: every
// name look-up fails and no member can be called by dispatch id.
#pragma once

#include "components/authoring/menus/wizard_base.h"
#include "platform/com/dispatch.h"

namespace morvane::authoring::menus {

const morvane::com::DispatchTable<IWizardDVDWithoutMenu>& WizardWithoutMenuTable();

class CWizardDVDWithoutMenu final
    : public WizardBase<CWizardDVDWithoutMenu, IWizardDVDWithoutMenu> {
public:
    MORVANE_COM_DISPATCH(WizardWithoutMenuTable())

    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // Without titles nothing changes. Otherwise: no menu pages, first play
    // jumps to title 0, and the titles are chained.
    HRESULT Apply() override;
    // Nothing to clean up.
    HRESULT Close() override { return S_OK; }

    // No caption list.
    HRESULT CaptionAppend(const OLECHAR*) override { return S_OK; }
    HRESULT CaptionRemoveAt(int32_t) override { return S_OK; }
    HRESULT CaptionMove(int32_t, int32_t) override { return S_OK; }
};

} // namespace morvane::authoring::menus
