// Contracts inside the authoring library between the project, its titles, its
// menu set and its wizards. These interfaces are private: they are reached by
// QueryInterface with the IIDs below, never registered and never dispatched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

struct IDVDCreater;

namespace morvane::authoring {

// One button of a menu page, as the authoring script and the subpicture step
// read it. Coordinates are output pixels (720 x 480 or 720 x 576).
struct ButtonData {
    int32_t startX = 0, startY = 0, width = 0, height = 0;
    int32_t left = 0, up = 0, right = 0, down = 0;
    int32_t cmdType = 0, cmdOp1 = 0, cmdOp2 = 0;
    int32_t audioTrack = -1, spTrack = -1;
};

// One menu page: its four picture paths (UTF-8, empty when not set) and its
// buttons in order.
struct PageData {
    std::string background, image, select, action;
    std::vector<ButtonData> buttons;
};

// What a wizard needs of its project beyond IDVDCreater. The project hands
// each wizard a non-owning pointer right after creating it; it stays valid for
// the wizard's useful life (the project outlives its use of the wizards).
class ProjectLink {
public:
    virtual IDVDCreater* Project() = 0;         // no new reference
    virtual std::string TempFolder() const = 0; // UTF-8; empty when none is set
    virtual bool FirstTitleIsPal() const = 0;   // IsPal of title 0; false without titles

protected:
    ~ProjectLink() = default;
};

// {6C1B2E0A-7D43-4C8E-9A51-0B7E2C4D9F10}
inline constexpr GUID IID_IVobrixWizardInternal = {
    0x6C1B2E0A, 0x7D43, 0x4C8E, {0x9A, 0x51, 0x0B, 0x7E, 0x2C, 0x4D, 0x9F, 0x10}};

// Both wizards answer this. The menu-less wizard has no caption list, so its
// caption operations do nothing and return S_OK.
struct IVobrixWizardInternal : IUnknown {
    virtual void SetProject(ProjectLink* project) = 0;
    virtual HRESULT CaptionAppend(const OLECHAR* caption) = 0;
    virtual HRESULT CaptionRemoveAt(int32_t index) = 0;
    virtual HRESULT CaptionMove(int32_t curIndex, int32_t newIndex) = 0;
};

// {6C1B2E0B-7D43-4C8E-9A51-0B7E2C4D9F10}
inline constexpr GUID IID_IVobrixMenuSetInternal = {
    0x6C1B2E0B, 0x7D43, 0x4C8E, {0x9A, 0x51, 0x0B, 0x7E, 0x2C, 0x4D, 0x9F, 0x10}};

// The menu set answers this.
struct IVobrixMenuSetInternal : IUnknown {
    // A copy of every page with its buttons, in page order.
    virtual std::vector<PageData> Pages() = 0;
};

} // namespace morvane::authoring
