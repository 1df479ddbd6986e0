// The in-process server: the table of the component's seven classes with
// what each registers, the type library of its interfaces, the application
// id, the version built into the library, and the four exports.
#include <atomic>

#include "authoring/dvd_creater.h"
#include "authoring/interfaces.h"
#include "authoring/menus/classes.h"
#include "authoring/movie_params.h"
#include "platform/com/module.h"
#include "platform/version/version.h"

MORVANE_FILE_VERSION("1,1,1,113");

namespace vobrix {
namespace {

using morvane::com::ClassEntry;
using morvane::com::ClassRegistration;

using CreateFunction = HRESULT (*)(IUnknown*, REFIID, void**);

// The class factory of a class that is made by a creation function (the
// menu classes): one per library, made on first request and kept; every
// reference to it and every server lock holds the library.
template <CreateFunction Create> class FunctionFactory final : public IClassFactory {
public:
    // A function-local static, so each distinct Create gets exactly one factory, built on the
    // first request and never deleted; callers always receive the same pointer.
    static IClassFactory* instance() noexcept {
        static FunctionFactory factory;
        return &factory;
    }
    // Only IUnknown and IClassFactory are answered, both with the same pointer. A successful
    // answer counts as a reference through AddRef, so the caller must Release it.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // Nothing is counted on the object itself, since the static factory is never freed; each
    // reference locks the module instead. The returned 2 and 1 are constants, not counts, so no
    // caller may read them as a reference count.
    uint32_t AddRef() override {
        morvane::com::lockModule();
        return 2;
    }
    uint32_t Release() override {
        morvane::com::unlockModule();
        return 1;
    }
    // *out is cleared before Create runs, so a failing Create leaves a null result. An exception
    // from Create is turned into an HRESULT so that none crosses the interface boundary;
    // aggregation through `outer` is left to Create.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        try {
            return Create(outer, iid, out);
        } catch (...) {
            return morvane::com::hresultFromException();
        }
    }
    // locks_ counts this factory's own server locks, so an unlock without a matching lock is
    // refused with E_UNEXPECTED instead of unbalancing the module's lock count.
    HRESULT LockServer(int32_t lock) override {
        if (lock) {
            locks_.fetch_add(1, std::memory_order_relaxed);
            morvane::com::lockModule();
            return S_OK;
        }
        // The compare-exchange retries with the freshly read value: with one lock held, two
        // concurrent unlocks see 1; one moves it to 0, and the other reloads 0 and returns
        // E_UNEXPECTED. Spurious failures of the weak form only repeat the loop.
        int32_t held = locks_.load(std::memory_order_relaxed);
        do {
            if (held <= 0)
                return E_UNEXPECTED;
        } while (!locks_.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel));
        morvane::com::unlockModule();
        return S_OK;
    }

private:
    // Private, so instance() is the only way to obtain a factory.
    FunctionFactory() = default;
    std::atomic<int32_t> locks_{0};
};

// The entry stores only the getter, so a menu class's factory is not built until that class is
// first requested.
template <CreateFunction Create>
constexpr ClassEntry functionEntry(const ClassRegistration& registration) {
    return ClassEntry{registration, &FunctionFactory<Create>::instance};
}

// Every class here registers with the apartment threading model and this component's type library;
// the remaining fields are the same for all seven classes.
constexpr ClassRegistration registration(const CLSID& clsid, std::string_view progId,
                                         std::string_view versionIndependentProgId,
                                         std::string_view friendlyName) {
    return ClassRegistration{clsid,        progId,      versionIndependentProgId,
                             friendlyName, "apartment", LIBID_Vobrix,
                             LIBID_Vobrix, true};
}

} // namespace

// Built once, on the first call. CMovieParams and CDVDCreater are registered as classes through
// classEntry; the other five are made by their creation functions through FunctionFactory.
const morvane::com::ModuleDescription& vobrixModule() {
    static const ClassEntry classes[] = {
        morvane::com::classEntry<CMovieParams>(
            registration(CLSID_CMovieParams, "Vobrix.MovieParams.1", "Vobrix.MovieParams",
                         "CMovieParams Object")),
        functionEntry<&CreateZEMButton>(registration(CLSID_CZEMButton, "Vobrix.ZEMButton.1",
                                                     "Vobrix.ZEMButton", "CZEMButton Object")),
        functionEntry<&CreateMenuPage>(registration(CLSID_CMenuPage, "Vobrix.MenuPage.1",
                                                    "Vobrix.MenuPage", "CMenuPage Object")),
        functionEntry<&CreateMenuCreater>(registration(CLSID_CMenuCreater, "Vobrix.MenuCreater.1",
                                                       "Vobrix.MenuCreater",
                                                       "CMenuCreater Object")),
        morvane::com::classEntry<CDVDCreater>(registration(
            CLSID_CDVDCreater, "Vobrix.DVDCreater.1", "Vobrix.DVDCreater", "CDVDCreater Object")),
        functionEntry<&CreateWizardDVDWithoutMenu>(
            registration(CLSID_CWizardDVDWithoutMenu, "Vobrix.WizardDVDWithoutMe.1",
                         "Vobrix.WizardDVDWithoutMenu", "CWizardDVDWithoutMenu Object")),
        functionEntry<&CreateWizardDVDSimpleTextMenu>(
            registration(CLSID_CWizardDVDSimpleTextMenu, "Vobrix.WizardDVDSimpleTex.1",
                         "Vobrix.WizardDVDSimpleTextM", "CWizardDVDSimpleTextMenu Object")),
    };
    // The type library also names the events interface and IWizardDVDBase, neither of which has a
    // class of its own in the table.
    static const morvane::com::InterfaceRegistration interfaces[] = {
        {IID_IDVDCreater, "IDVDCreater"},
        {DIID__IDVDCreaterEvents, "_IDVDCreaterEvents"},
        {IID_IMovieParams, "IMovieParams"},
        {IID_IZEMButton, "IZEMButton"},
        {IID_IMenuPage, "IMenuPage"},
        {IID_IMenuCreater, "IMenuCreater"},
        {IID_IWizardDVDBase, "IWizardDVDBase"},
        {IID_IWizardDVDWithoutMenu, "IWizardDVDWithoutMenu"},
        {IID_IWizardDVDSimpleTextMenu, "IWizardDVDSimpleTextMenu"},
    };
    // The type library is registered as version 1.0 under the same LIBID that serves as the
    // application id.
    static const morvane::com::ModuleDescription module{
        classes,
        morvane::com::AppIdRegistration{LIBID_Vobrix, "Vobrix", "libvobrix.so"},
        morvane::com::TypeLibRegistration{LIBID_Vobrix, 1, 0, "Vobrix", {}, 0, interfaces},
    };
    return module;
}

} // namespace vobrix

// Every export reads the single description returned by vobrixModule.
MORVANE_COM_EXPORTS(vobrix::vobrixModule)
