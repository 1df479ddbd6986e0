// What both layout wizards share: the back reference to their project, the two
// flags, the chaining of the titles' post commands, and the internal interface
// through which the project keeps a wizard in step with its titles.
#pragma once

#include <cstdint>

#include "components/authoring/interfaces.h"
#include "components/authoring/internal.h"
#include "components/authoring/menus/interfaces.h"
#include "platform/com/comptr.h"
#include "platform/com/object.h"

namespace morvane::authoring::menus {

// Releases every page of the project's menu set.
HRESULT RemoveAllPages(IMenuCreater& menus);

template <class Derived, class Interface>
class WizardBase
    : public morvane::com::Object<Derived, Interface, morvane::com::Inherited<IWizardDVDBase>,
                                  IProvideClassInfo>,
      public IVobrixWizardInternal {
    using Base = morvane::com::Object<Derived, Interface, morvane::com::Inherited<IWizardDVDBase>,
                                      IProvideClassInfo>;

public:
    // One identity for every interface, the internal one included.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return Base::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    HRESULT QueryExtra(REFIID iid, void** out) {
        if (iid == IID_IVobrixWizardInternal) {
            *out = static_cast<IVobrixWizardInternal*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT get_isLoop(VARIANT_BOOL* pVal) override { return Get(pVal, isLoop_); }
    HRESULT put_isLoop(VARIANT_BOOL pVal) override {
        isLoop_ = pVal;
        return S_OK;
    }
    HRESULT get_isReturnToMenuAfterTitle(VARIANT_BOOL* pVal) override {
        return Get(pVal, isReturnToMenuAfterTitle_);
    }
    HRESULT put_isReturnToMenuAfterTitle(VARIANT_BOOL pVal) override {
        isReturnToMenuAfterTitle_ = pVal;
        return S_OK;
    }

    void SetProject(ProjectLink* project) override { project_ = project; }

protected:
    // Sets every title's post command: back to the menu after each title when
    // isReturnToMenuAfterTitle; else on to the next title, and after the last
    // one back to the first (isLoop) or out.
    HRESULT ChainTitles(IDVDCreater& project) {
        int32_t count = 0;
        HRESULT hr = project.get_MovieCount(&count);
        for (int32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
            morvane::com::ComPtr<IMovieParams> title;
            hr = project.MovieGetAt(i, title.Put());
            if (FAILED(hr) || !title) {
                return FAILED(hr) ? hr : E_POINTER;
            }
            if (isReturnToMenuAfterTitle_) {
                hr = title->CallMenu();
            } else if (i + 1 < count) {
                hr = title->JumpToTitle(i + 1);
            } else if (isLoop_) {
                hr = title->JumpToTitle(0);
            } else {
                hr = title->Exit();
            }
        }
        return hr;
    }

    ProjectLink* project_ = nullptr; // not owned; the project outlives its use of the wizard
    VARIANT_BOOL isLoop_ = VARIANT_FALSE;
    VARIANT_BOOL isReturnToMenuAfterTitle_ = VARIANT_FALSE;

private:
    static HRESULT Get(VARIANT_BOOL* out, VARIANT_BOOL value) {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = value;
        return S_OK;
    }
};

} // namespace morvane::authoring::menus
