// The late-binding interfaces: IDispatch, the type information that
// describes a dispatch interface or a class (ITypeInfo, reduced to what
// name look-up and class information need), and IProvideClassInfo.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct ITypeInfo;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(uint32_t* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(uint32_t iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // rgszNames[0] is a member name, the rest names of its arguments.
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** rgszNames, uint32_t cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, uint16_t wFlags,
                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                           uint32_t* puArgErr) = 0;
};
MORVANE_INTERFACE_ID(IDispatch, "{00020400-0000-0000-C000-000000000046}")

enum TYPEKIND : int32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

// An interface of a class (ITypeInfo::GetImplTypeFlags).
inline constexpr int32_t IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr int32_t IMPLTYPEFLAG_FSOURCE = 0x2;

// Type flags (TYPEATTR::wTypeFlags).
inline constexpr uint16_t TYPEFLAG_FCANCREATE = 0x2;
inline constexpr uint16_t TYPEFLAG_FDUAL = 0x40;
inline constexpr uint16_t TYPEFLAG_FDISPATCHABLE = 0x1000;

using HREFTYPE = uint32_t;

// What a type is. Only the fields this runtime fills.
struct TYPEATTR {
    GUID guid; // IID of an interface, CLSID of a class
    LCID lcid;
    TYPEKIND typekind;   // TKIND_DISPATCH or TKIND_COCLASS
    uint16_t cFuncs;     // members of an interface
    uint16_t cImplTypes; // interfaces of a class
    uint16_t wMajorVerNum;
    uint16_t wMinorVerNum;
    uint16_t wTypeFlags;
};

struct ITypeInfo : IUnknown {
    // Allocates; free with ReleaseTypeAttr.
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    // The member's name, then its argument names.
    virtual HRESULT GetNames(DISPID memid, BSTR* rgBstrNames, uint32_t cMaxNames,
                             uint32_t* pcNames) = 0;
    // A class's Nth interface, as a handle for GetRefTypeInfo.
    virtual HRESULT GetRefTypeOfImplType(uint32_t index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(uint32_t index, int32_t* pImplTypeFlags) = 0;
    virtual HRESULT GetIDsOfNames(OLECHAR** rgszNames, uint32_t cNames, DISPID* pMemId) = 0;
    // MEMBERID_NIL names the type itself. Any out pointer may be null.
    virtual HRESULT GetDocumentation(DISPID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                     uint32_t* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
};
MORVANE_INTERFACE_ID(ITypeInfo, "{00020401-0000-0000-C000-000000000046}")

struct IProvideClassInfo : IUnknown {
    // Type information of the object's class (TKIND_COCLASS).
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;
};
MORVANE_INTERFACE_ID(IProvideClassInfo, "{B196B283-BAB4-101A-B69C-00AA00341D07}")
