// The component library: its one class, its registration and its exports.
#include "platform/com/module.h"
#include "components/videoconverter/video_converter_object.h"

namespace {

// Function-local statics build the class table and module description once, on first call, and
// keep them alive for every later caller.
const morvane::com::ModuleDescription& PellimoreModule() {
    static const morvane::com::ClassEntry classes[] = {
        morvane::com::ClassEntryOf<morvane::videoconverter::CVideoConverter>(
            {CLSID_CVideoConverter, kVideoConverterProgId, kVideoConverterVersionIndependentProgId,
             "CVideoConverter Object", "apartment", std::nullopt, std::nullopt, true}),
    };
    static const morvane::com::ModuleDescription module{classes, std::nullopt, std::nullopt};
    return module;
}

} // namespace

// Exports the library's entry points from the description PellimoreModule returns.
MORVANE_COM_EXPORTS(PellimoreModule)
