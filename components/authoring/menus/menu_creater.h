// CMenuCreater: the menu set of a project, its pages in order (one reference
// held per entry). Page N becomes menu N + 1 of the disc's titleset; a build
// encodes it into "<temporary folder>/menu_<N>.mpg" (build_pipeline.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/authoring/internal.h"
#include "components/authoring/menus/interfaces.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace morvane::authoring::menus {

const morvane::com::DispatchTable<IMenuCreater>& MenuCreaterTable();

class CMenuCreater final
    : public morvane::com::Object<CMenuCreater, IMenuCreater, IProvideClassInfo>,
      public IVobrixMenuSetInternal {
    using Base = morvane::com::Object<CMenuCreater, IMenuCreater, IProvideClassInfo>;

public:
    MORVANE_COM_DISPATCH(MenuCreaterTable())

    // One identity for every interface, the internal one included.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return Base::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    HRESULT QueryExtra(REFIID iid, void** out);

    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // Appends `pPage`, or a new page when it is null.
    HRESULT PageAdd(IMenuPage* pPage) override;
    HRESULT PageRemoveAt(int32_t PageNumber) override;
    HRESULT get_PagesCount(int32_t* pVal) override;
    // Takes the page out of PrevIndex and inserts it at NewIndex of the
    // shortened list (NewIndex equal to its count appends).
    HRESULT PageMove(int32_t PrevIndex, int32_t NewIndex) override;
    HRESULT PageGetAt(int32_t PageNumber, IMenuPage** ppPage) override;

    std::vector<PageData> Pages() override;

private:
    std::vector<morvane::com::ComPtr<IMenuPage>> pages_;
};

} // namespace morvane::authoring::menus
