// The menu classes as the component's module hands them out: one creation
// function per class (the signature of IClassFactory::CreateInstance) and the
// class descriptions for type information.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/typeinfo.h"
#include "platform/com/unknown.h"

namespace morvane::authoring::menus {

// A new object of the class, asked for `riid`. CLASS_E_NOAGGREGATION for a
// non-null `outer`, E_OUTOFMEMORY when it cannot be made, E_NOINTERFACE.
HRESULT CreateZEMButton(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateMenuPage(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateMenuCreater(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateWizardDVDWithoutMenu(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateWizardDVDSimpleTextMenu(IUnknown* outer, REFIID riid, void** ppv);

// What the type library says of each class: its CLSID, name and default
// (dual) interface with every dispatchable member.
morvane::com::ClassDescription ZEMButtonClass();
morvane::com::ClassDescription MenuPageClass();
morvane::com::ClassDescription MenuCreaterClass();
morvane::com::ClassDescription WizardDVDWithoutMenuClass();
morvane::com::ClassDescription WizardDVDSimpleTextMenuClass();

} // namespace morvane::authoring::menus
