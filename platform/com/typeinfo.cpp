/*
 * Builds ITypeInfo objects from in-memory descriptions. InterfaceTypeInfo describes a dispatch
 * interface from the member list of an InterfaceDescription. ClassTypeInfo describes a creatable
 * class, and each HREFTYPE it hands out is simply an index into its interfaces. The two factory
 * functions first copy the descriptions into shared_ptrs made here, so each type info owns its
 * data. InterfaceDescription::Find picks a member by dispid and invocation flags. IdsOfNames maps
 * a member name and its argument names to ids, ignoring ASCII case.
 */
#include "platform/com/typeinfo.h"

#include <new>

#include "platform/com/object.h"

namespace morvane::com {

namespace {

// Only ASCII A–Z is folded; every other byte, including UTF-8 sequences, must match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
    // The comparison is by byte length, so "Name" matches "NAME" but never a name of a different
    // length.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// Writes a new BSTR copy of `text` into *out when out is not null.
HRESULT GiveName(const std::string& text, BSTR* out) {
    // A null destination means the caller does not want the name, which counts as success.
    if (!out)
        return S_OK;
    *out = BstrFromUtf8(text);
    // A null result from BstrFromUtf8 is reported as E_OUTOFMEMORY.
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Shares its description read-only. It has no implemented or referenced types, so those queries
// answer TYPE_E_ELEMENTNOTFOUND.
class InterfaceTypeInfo final : public Object<InterfaceTypeInfo, ITypeInfo> {
public:
    explicit InterfaceTypeInfo(std::shared_ptr<const InterfaceDescription> d) : d_(std::move(d)) {}

    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) TYPEATTR{};
        if (!*out)
            return E_OUTOFMEMORY;
        (*out)->guid = d_->iid;
        (*out)->lcid = 0;
        (*out)->typekind = TKIND_DISPATCH;
        (*out)->cFuncs = static_cast<uint16_t>(d_->members.size());
        (*out)->wMajorVerNum = 1;
        (*out)->wTypeFlags =
            static_cast<uint16_t>(TYPEFLAG_FDISPATCHABLE | (d_->dispatchOnly ? 0 : TYPEFLAG_FDUAL));
        return S_OK;
    }
    HRESULT GetNames(DISPID memid, BSTR* names, uint32_t maxNames, uint32_t* count) override {
        if (!names || !count)
            return E_POINTER;
        *count = 0;
        // Only the first entry with this dispid is used. Names come out as the member name, then
        // the parameter names in order, up to maxNames. For Move(x, y) with maxNames 2, this gives
        // "Move" and "x", and a count of 2.
        for (const MemberDescription& m : d_->members) {
            if (m.dispid != memid)
                continue;
            return ComBoundary([&]() -> HRESULT {
                std::vector<const std::string*> all{&m.name};
                for (const ParamDescription& p : m.params)
                    all.push_back(&p.name);
                for (const std::string* name : all) {
                    if (*count == maxNames)
                        break;
                    HRESULT hr = GiveName(*name, &names[*count]);
                    if (FAILED(hr)) {
                        // On failure, the names already given are freed and the count is reset, so
                        // the caller owns nothing.
                        for (uint32_t i = 0; i < *count; ++i)
                            SysFreeString(names[i]);
                        *count = 0;
                        return hr;
                    }
                    ++*count;
                }
                return S_OK;
            });
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetRefTypeOfImplType(uint32_t, HREFTYPE*) override { return TYPE_E_ELEMENTNOTFOUND; }
    HRESULT GetImplTypeFlags(uint32_t, int32_t*) override { return TYPE_E_ELEMENTNOTFOUND; }
    HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) override {
        return ComBoundary([&] { return d_->IdsOfNames(names, count, ids); });
    }
    HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* doc, uint32_t* helpContext,
                             BSTR* helpFile) override {
        // The optional outputs are cleared first, so they are defined even on failure; only the
        // name is ever filled.
        if (doc)
            *doc = nullptr;
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        // MEMBERID_NIL asks about the interface itself.
        if (memid == MEMBERID_NIL)
            return GiveName(d_->name, name);
        for (const MemberDescription& m : d_->members) {
            if (m.dispid == memid)
                return GiveName(m.name, name);
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetRefTypeInfo(HREFTYPE, ITypeInfo** out) override {
        if (out)
            *out = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

private:
    std::shared_ptr<const InterfaceDescription> d_;
};

class ClassTypeInfo final : public Object<ClassTypeInfo, ITypeInfo> {
public:
    // Holds its own copy of ClassDescription, whose interface descriptions CreateClassTypeInfo has
    // already re-shared.
    explicit ClassTypeInfo(ClassDescription d) : d_(std::move(d)) {}

    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) TYPEATTR{};
        if (!*out)
            return E_OUTOFMEMORY;
        (*out)->guid = d_.clsid;
        (*out)->typekind = TKIND_COCLASS;
        (*out)->cImplTypes = static_cast<uint16_t>(d_.interfaces.size());
        (*out)->wMajorVerNum = 1;
        (*out)->wTypeFlags = TYPEFLAG_FCANCREATE;
        return S_OK;
    }
    HRESULT GetNames(DISPID, BSTR*, uint32_t, uint32_t* count) override {
        if (count)
            *count = 0;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetRefTypeOfImplType(uint32_t index, HREFTYPE* out) override {
        if (!out)
            return E_POINTER;
        if (index >= d_.interfaces.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *out = index;
        return S_OK;
    }
    HRESULT GetImplTypeFlags(uint32_t index, int32_t* out) override {
        if (!out)
            return E_POINTER;
        if (index >= d_.interfaces.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *out = d_.interfaces[index].flags;
        return S_OK;
    }
    HRESULT GetIDsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) override {
        // A class exposes no names: every id is set to unknown and the call fails.
        if (!names || !ids)
            return E_POINTER;
        for (uint32_t i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT GetDocumentation(DISPID memid, BSTR* name, BSTR* doc, uint32_t* helpContext,
                             BSTR* helpFile) override {
        if (doc)
            *doc = nullptr;
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        if (memid != MEMBERID_NIL)
            return TYPE_E_ELEMENTNOTFOUND;
        return GiveName(d_.name, name);
    }
    HRESULT GetRefTypeInfo(HREFTYPE handle, ITypeInfo** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // An entry without a description counts as not found.
        if (handle >= d_.interfaces.size() || !d_.interfaces[handle].description)
            return TYPE_E_ELEMENTNOTFOUND;
        // Each call makes a new InterfaceTypeInfo and copies the description again.
        return CreateInterfaceTypeInfo(d_.interfaces[handle].description, out);
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

private:
    ClassDescription d_;
};

} // namespace

const MemberDescription* InterfaceDescription::Find(DISPID dispid, uint16_t flags) const {
    auto lookup = [&](MemberKind kind) -> const MemberDescription* {
        for (const MemberDescription& m : members) {
            if (m.dispid == dispid && m.kind == kind)
                return &m;
        }
        return nullptr;
    };
    // Put flags pick only the PropertyPut entry. Otherwise a method is tried before a property
    // get, so METHOD|PROPERTYGET on a dispid that has only a get entry finds the get.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return lookup(MemberKind::PropertyPut);
    const MemberDescription* found = nullptr;
    if (flags & DISPATCH_METHOD)
        found = lookup(MemberKind::Method);
    if (!found && (flags & DISPATCH_PROPERTYGET))
        found = lookup(MemberKind::PropertyGet);
    return found;
}

HRESULT InterfaceDescription::IdsOfNames(OLECHAR** names, uint32_t count, DISPID* ids) const {
    if (!names || !ids)
        return E_POINTER;
    // A call with no names is rejected before any id is written.
    if (count == 0)
        return E_INVALIDARG;
    // Preset so that every name not matched stays DISPID_UNKNOWN.
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    std::string memberName = BstrToUtf8(names[0]);
    const MemberDescription* first = nullptr;
    for (const MemberDescription& m : members) {
        // The first member in list order whose name matches wins.
        if (SameName(m.name, memberName)) {
            first = &m;
            break;
        }
    }
    if (!first)
        return DISP_E_UNKNOWNNAME;
    ids[0] = first->dispid;
    HRESULT result = S_OK;
    // names[1..] are argument names, and each id is the argument's zero-based position: {"Move",
    // "y"} against Move(x, y) gives {Move's dispid, 1}.
    for (uint32_t i = 1; i < count; ++i) {
        std::string argName = BstrToUtf8(names[i]);
        // A property's get and put share the name; either may know the argument.
        for (const MemberDescription& m : members) {
            if (m.dispid != first->dispid || !SameName(m.name, first->name))
                continue;
            // The first match wins, so earlier entries take precedence.
            for (size_t k = 0; k < m.params.size() && ids[i] == DISPID_UNKNOWN; ++k) {
                if (SameName(m.params[k].name, argName))
                    ids[i] = static_cast<DISPID>(k);
            }
        }
        // One unknown argument fails the call, but the other ids are still filled.
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

std::shared_ptr<const InterfaceDescription> ShareDescription(InterfaceDescription description) {
    return std::make_shared<const InterfaceDescription>(std::move(description));
}

HRESULT CreateInterfaceTypeInfo(std::shared_ptr<const InterfaceDescription> description,
                                ITypeInfo** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A null description is rejected before any object is made.
    if (!description)
        return E_INVALIDARG;
    return ComBoundary([&] {
        // Hold a description made here, so it outlives the describing library.
        return CreateObject<InterfaceTypeInfo>(IID_ITypeInfo, reinterpret_cast<void**>(out),
                                               ShareDescription(*description));
    });
}

HRESULT CreateClassTypeInfo(const ClassDescription& description, ITypeInfo** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return ComBoundary([&] {
        // The copy is changed, so the caller's description and its shared_ptrs stay untouched.
        ClassDescription copy = description;
        // Hold descriptions made here, so they outlive the describing library.
        for (ImplementedInterface& i : copy.interfaces) {
            if (i.description)
                i.description = ShareDescription(*i.description);
        }
        return CreateObject<ClassTypeInfo>(IID_ITypeInfo, reinterpret_cast<void**>(out),
                                           std::move(copy));
    });
}

} // namespace morvane::com
