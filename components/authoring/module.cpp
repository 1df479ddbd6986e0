// The in-process server: the table of the component's seven classes with
// what each registers, the type library of its interfaces, the application
// id, the version built into the library, and the four exports.
#include "platform/com/module.h"
#include "components/authoring/dvd_creater.h"
#include "components/authoring/interfaces.h"
#include "components/authoring/menus/classes.h"
#include "components/authoring/movie_params.h"
#include "platform/version/version.h"

// Embeds the project's file version, given as comma-separated numbers, into the built library.
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION_COMMAS);

namespace morvane::authoring {
namespace {

using morvane::com::ClassEntry;
using namespace menus;
using morvane::com::ClassRegistration;

// Every class gets the same threading model ("apartment") and the Vobrix library id in both
// library slots. A class entry then differs only in its CLSID, its two ProgIDs and its friendly
// name.
constexpr ClassRegistration Registration(const CLSID& clsid, std::string_view progId,
                                         std::string_view versionIndependentProgId,
                                         std::string_view friendlyName) {
    return ClassRegistration{clsid,        progId,      versionIndependentProgId,
                             friendlyName, "apartment", LIBID_Vobrix,
                             LIBID_Vobrix, true};
}

} // namespace

// The three tables are function-local statics, built once on the first call. Every later call
// returns the same description.
const morvane::com::ModuleDescription& VobrixModule() {
    // CMovieParams and CDVDCreater are registered by their class types. The five menu and wizard
    // classes are registered through creation functions, so their class definitions need not be
    // visible here.
    static const ClassEntry classes[] = {
        morvane::com::ClassEntryOf<CMovieParams>(
            Registration(CLSID_CMovieParams, "Vobrix.MovieParams.1", "Vobrix.MovieParams",
                         "CMovieParams Object")),
        morvane::com::FunctionClassEntry<&CreateZEMButton>(Registration(
            CLSID_CZEMButton, "Vobrix.ZEMButton.1", "Vobrix.ZEMButton", "CZEMButton Object")),
        morvane::com::FunctionClassEntry<&CreateMenuPage>(Registration(
            CLSID_CMenuPage, "Vobrix.MenuPage.1", "Vobrix.MenuPage", "CMenuPage Object")),
        morvane::com::FunctionClassEntry<&CreateMenuCreater>(
            Registration(CLSID_CMenuCreater, "Vobrix.MenuCreater.1", "Vobrix.MenuCreater",
                         "CMenuCreater Object")),
        morvane::com::ClassEntryOf<CDVDCreater>(Registration(
            CLSID_CDVDCreater, "Vobrix.DVDCreater.1", "Vobrix.DVDCreater", "CDVDCreater Object")),
        morvane::com::FunctionClassEntry<&CreateWizardDVDWithoutMenu>(
            Registration(CLSID_CWizardDVDWithoutMenu, "Vobrix.WizardDVDWithoutMe.1",
                         "Vobrix.WizardDVDWithoutMenu", "CWizardDVDWithoutMenu Object")),
        morvane::com::FunctionClassEntry<&CreateWizardDVDSimpleTextMenu>(
            Registration(CLSID_CWizardDVDSimpleTextMenu, "Vobrix.WizardDVDSimpleTex.1",
                         "Vobrix.WizardDVDSimpleTextM", "CWizardDVDSimpleTextMenu Object")),
    };
    // Each interface of the type library is listed by IID and name, including the events
    // dispinterface of the DVD creater. IVobrixTitleInternal is not listed, so it does not appear
    // in the type library.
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
    // Ties the classes, the application id with the library file name "libvobrix.so", and type
    // library version 1.0 with its interface list into one description.
    static const morvane::com::ModuleDescription module{
        classes,
        morvane::com::AppIdRegistration{LIBID_Vobrix, "Vobrix", "libvobrix.so"},
        morvane::com::TypeLibRegistration{LIBID_Vobrix, 1, 0, "Vobrix", {}, 0, interfaces},
    };
    return module;
}

} // namespace morvane::authoring

// The exports are generated from VobrixModule, so every registration and class factory request
// goes through the description above.
MORVANE_COM_EXPORTS(morvane::authoring::VobrixModule)
