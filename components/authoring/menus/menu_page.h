// CMenuPage: one menu page, the paths of its four pictures and its buttons in
// order (one reference held per entry).
#pragma once

#include <cstdint>
#include <vector>

#include "components/authoring/menus/interfaces.h"
#include "components/authoring/menus/menu_internal.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace morvane::authoring::menus {

const morvane::com::DispatchTable<IMenuPage>& MenuPageTable();

class CMenuPage final : public morvane::com::Object<CMenuPage, IMenuPage, IProvideClassInfo,
                                                    IVobrixMenuPageInternal> {
public:
    MORVANE_COM_DISPATCH(MenuPageTable())

    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    HRESULT SetBackGround(BSTR FileName) override;
    HRESULT SetAction(BSTR FileName) override;
    // Appends `pButton`, or a new button when it is null.
    HRESULT ButtonAdd(IZEMButton* pButton) override;
    HRESULT ButtonRemoveAt(int32_t ButtonNumber) override;
    HRESULT ButtonGetAt(int32_t Index, IZEMButton** pButton) override;
    HRESULT get_ButtonsCount(int32_t* pVal) override;
    HRESULT SetSelect(BSTR FileName) override;
    HRESULT SetImage(BSTR FileName) override;

    PageData Snapshot() override;

private:
    std::vector<morvane::com::ComPtr<IZEMButton>> buttons_;
    morvane::com::Bstr background_, action_, select_, image_;
};

} // namespace morvane::authoring::menus
