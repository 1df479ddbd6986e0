// CZEMButton: one button of a menu page. Pure data: the rectangle (output
// pixels), the movement links, the border settings and the command.
#pragma once

#include <cstdint>

#include "components/authoring/internal.h"
#include "components/authoring/menus/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace morvane::authoring::menus {

const morvane::com::DispatchTable<IZEMButton>& ZEMButtonTable();

// The fields of any IZEMButton, read through its interface.
ButtonData ReadButton(IZEMButton& button);

class CZEMButton final : public morvane::com::Object<CZEMButton, IZEMButton, IProvideClassInfo> {
public:
    MORVANE_COM_DISPATCH(ZEMButtonTable())

    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // The rectangle, movement links, border settings and command can each be set by one of these
    // methods or by the single properties below. Both routes end in the same private fields.
    HRESULT SetRect(int32_t StartX, int32_t StartY, int32_t Width, int32_t Height) override;
    HRESULT SetMovement(int32_t Left, int32_t Up, int32_t Right, int32_t Down) override;
    // The five values match the five numeric border fields one to one. The picture file is not
    // among them and is set only by SetBorderPicture.
    HRESULT SetBorder(int32_t Geometry, int32_t Width, int32_t ImageColor, int32_t ActionColor,
                      int32_t SelectColor) override;
    HRESULT SetBorderPicture(BSTR FileName) override;
    HRESULT JumpToTitle(int32_t Title, int32_t Chapter) override;
    HRESULT JumpToPage(int32_t Page) override;
    // Track selection has its own fields, apart from the command type and its two operands, and
    // its own properties.
    HRESULT SelectAudioTrack(int32_t nVal) override;
    HRESULT SelectSPTrack(int32_t nVal) override;
    HRESULT Resume() override;
    HRESULT Exit() override;
    HRESULT get_StartX(int32_t* pVal) override;
    HRESULT put_StartX(int32_t newVal) override;
    HRESULT get_StartY(int32_t* pVal) override;
    HRESULT put_StartY(int32_t newVal) override;
    HRESULT get_Width(int32_t* pVal) override;
    HRESULT put_Width(int32_t newVal) override;
    HRESULT get_Height(int32_t* pVal) override;
    HRESULT put_Height(int32_t newVal) override;
    HRESULT get_Up(int32_t* pVal) override;
    HRESULT put_Up(int32_t newVal) override;
    HRESULT get_Left(int32_t* pVal) override;
    HRESULT put_Left(int32_t newVal) override;
    HRESULT get_Down(int32_t* pVal) override;
    HRESULT put_Down(int32_t newVal) override;
    HRESULT get_Right(int32_t* pVal) override;
    HRESULT put_Right(int32_t newVal) override;
    HRESULT get_BorderGeometry(int32_t* pVal) override;
    HRESULT put_BorderGeometry(int32_t newVal) override;
    HRESULT get_BorderWidth(int32_t* pVal) override;
    HRESULT put_BorderWidth(int32_t newVal) override;
    HRESULT get_BorderActionColor(int32_t* pVal) override;
    HRESULT put_BorderActionColor(int32_t newVal) override;
    HRESULT get_BorderSelectColor(int32_t* pVal) override;
    HRESULT put_BorderSelectColor(int32_t newVal) override;
    // BorderPicture has a getter but no put_ method. Through this interface, SetBorderPicture is
    // the only way to change it.
    HRESULT get_BorderPicture(BSTR* pVal) override;
    HRESULT get_CmdType(int32_t* pVal) override;
    HRESULT put_CmdType(int32_t newVal) override;
    HRESULT get_CmdOp1(int32_t* pVal) override;
    HRESULT put_CmdOp1(int32_t newVal) override;
    HRESULT get_CmdOp2(int32_t* pVal) override;
    HRESULT put_CmdOp2(int32_t newVal) override;
    HRESULT get_AudioTrack(int32_t* pVal) override;
    HRESULT put_AudioTrack(int32_t newVal) override;
    HRESULT get_SPTrack(int32_t* pVal) override;
    HRESULT put_SPTrack(int32_t newVal) override;
    HRESULT get_BorderImageColor(int32_t* pVal) override;
    HRESULT put_BorderImageColor(int32_t newVal) override;

private:
    // Geometry and movement links start at zero, so a new button has an empty rectangle at the
    // origin and all four links at zero until set.
    int32_t startX_ = 0, startY_ = 0, width_ = 0, height_ = 0;
    int32_t left_ = 0, up_ = 0, right_ = 0, down_ = 0;
    int32_t cmdType_ = 0, cmdOp1_ = 0, cmdOp2_ = 0;
    // Unlike every other numeric field, the two track fields start at -1 rather than zero.
    int32_t audioTrack_ = -1, spTrack_ = -1;
    // The picture file name is held as an owned Bstr, so the button keeps its own string after the
    // caller's BSTR is freed.
    morvane::com::Bstr borderPicture_;
    int32_t borderGeometry_ = 0, borderWidth_ = 0;
    // The three border colours sit beside geometry and width. They are written together by
    // SetBorder or one at a time through their properties.
    int32_t borderActionColor_ = 0, borderSelectColor_ = 0, borderImageColor_ = 0;
};

} // namespace morvane::authoring::menus
