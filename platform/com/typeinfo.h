// Descriptions of dispatch interfaces and classes (member names, dispatch
// ids, argument names and types), the name look-up over them, and the
// ITypeInfo objects built from them.
//
// Type information objects live in the runtime library and hold their own
// copies of the descriptions, so they stay valid after the component that
// described them is unloaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/idispatch.h"

namespace morvane::com {

enum class MemberKind : uint16_t {
    Method = DISPATCH_METHOD,
    PropertyGet = DISPATCH_PROPERTYGET,
    PropertyPut = DISPATCH_PROPERTYPUT,
};

struct ParamDescription {
    std::string name;
    VARTYPE type = VT_EMPTY; // VT_I4, VT_BSTR, VT_I2 | VT_BYREF, VT_VARIANT, ...
    bool retval = false;     // [out, retval]: the call's result, always last
};

struct MemberDescription {
    std::string name;
    DISPID dispid = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamDescription> params;
};

struct InterfaceDescription {
    IID iid{};
    std::string name;
    // A pure dispatch interface (events) rather than a dual one.
    bool dispatchOnly = false;
    std::vector<MemberDescription> members;

    // The member with this id that answers `flags` (DISPATCH_METHOD and/or
    // DISPATCH_PROPERTYGET, or DISPATCH_PROPERTYPUT[REF]); null when none.
    const MemberDescription* Find(DISPID dispid, uint16_t flags) const;
    // IDispatch::GetIDsOfNames over the members: names[0] is matched
    // case-insensitively against member names, the rest against the
    // argument names of that member, which give their 0-based positions.
    // DISP_E_UNKNOWNNAME (with DISPID_UNKNOWN in the failed slots) when a
    // name is unknown.
    HRESULT IdsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) const;
};

struct ImplementedInterface {
    std::shared_ptr<const InterfaceDescription> description;
    int32_t flags = 0; // IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FSOURCE
};

struct ClassDescription {
    CLSID clsid{};
    std::string name;
    std::vector<ImplementedInterface> interfaces;
};

// A shared, immutable copy made inside the runtime library.
std::shared_ptr<const InterfaceDescription> ShareDescription(InterfaceDescription description);

// Type information of one interface (TKIND_DISPATCH).
HRESULT CreateInterfaceTypeInfo(std::shared_ptr<const InterfaceDescription> description,
                                ITypeInfo** out);
// Type information of a class (TKIND_COCLASS) whose implemented interfaces
// lead to their own type information; IProvideClassInfo::GetClassInfo.
HRESULT CreateClassTypeInfo(const ClassDescription& description, ITypeInfo** out);

} // namespace morvane::com
