/*
 * Holds one menu button's settings as plain fields: the rectangle, the neighbour to move to in
 * each direction, the border style and colours, a border picture name, a command with two
 * operands, and audio and subpicture track choices. JumpToTitle, JumpToPage, Resume and Exit write
 * cmdType_ as codes 1 to 4 along with its operands, while the per-field properties read and write
 * the same members directly, so the last call of either kind wins. None of the setters checks or
 * clamps its values. ReadButton copies the layout, movement, command and track fields into a
 * ButtonData through the getters.
 */
#include "components/authoring/menus/zem_button.h"

#include "components/authoring/menus/classes.h"
#include "components/authoring/menus/com_call.h"

namespace morvane::authoring::menus {

using Table = morvane::com::DispatchTable<IZEMButton>;

// Methods take dispatch ids 1 to 10 and properties 100 to 118, with each property's get and put
// sharing one id. BorderPicture has a getter only and is set through SetBorderPicture.
const Table& ZEMButtonTable() {
    static const Table table(
        IID_IZEMButton, "IZEMButton",
        {
            Table::Method<&IZEMButton::SetRect>("SetRect", 1,
                                                {"StartX", "StartY", "Width", "Height"}),
            Table::Method<&IZEMButton::SetMovement>("SetMovement", 2,
                                                    {"Left", "Up", "Right", "Down"}),
            Table::Method<&IZEMButton::SetBorder>(
                "SetBorder", 3, {"Geometry", "Width", "ImageColor", "ActionColor", "SelectColor"}),
            Table::Method<&IZEMButton::SetBorderPicture>("SetBorderPicture", 4, {"FileName"}),
            Table::Method<&IZEMButton::JumpToTitle>("JumpToTitle", 5, {"Title", "Chapter"}),
            Table::Method<&IZEMButton::JumpToPage>("JumpToPage", 6, {"Page"}),
            Table::Method<&IZEMButton::SelectAudioTrack>("SelectAudioTrack", 7, {"nVal"}),
            Table::Method<&IZEMButton::SelectSPTrack>("SelectSPTrack", 8, {"nVal"}),
            Table::Method<&IZEMButton::Resume>("Resume", 9),
            Table::Method<&IZEMButton::Exit>("Exit", 10),
            Table::PropertyGet<&IZEMButton::get_StartX>("StartX", 100, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_StartX>("StartX", 100, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_StartY>("StartY", 101, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_StartY>("StartY", 101, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Width>("Width", 102, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Width>("Width", 102, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Height>("Height", 103, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Height>("Height", 103, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Up>("Up", 104, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Up>("Up", 104, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Left>("Left", 105, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Left>("Left", 105, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Down>("Down", 106, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Down>("Down", 106, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_Right>("Right", 107, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_Right>("Right", 107, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderGeometry>("BorderGeometry", 108, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_BorderGeometry>("BorderGeometry", 108, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderWidth>("BorderWidth", 109, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_BorderWidth>("BorderWidth", 109, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderActionColor>("BorderActionColor", 110,
                                                                   {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_BorderActionColor>("BorderActionColor", 110,
                                                                   {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderSelectColor>("BorderSelectColor", 111,
                                                                   {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_BorderSelectColor>("BorderSelectColor", 111,
                                                                   {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderPicture>("BorderPicture", 112, {"pVal"}),
            Table::PropertyGet<&IZEMButton::get_CmdType>("CmdType", 113, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_CmdType>("CmdType", 113, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_CmdOp1>("CmdOp1", 114, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_CmdOp1>("CmdOp1", 114, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_CmdOp2>("CmdOp2", 115, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_CmdOp2>("CmdOp2", 115, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_AudioTrack>("AudioTrack", 116, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_AudioTrack>("AudioTrack", 116, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_SPTrack>("SPTrack", 117, {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_SPTrack>("SPTrack", 117, {"newVal"}),
            Table::PropertyGet<&IZEMButton::get_BorderImageColor>("BorderImageColor", 118,
                                                                  {"pVal"}),
            Table::PropertyPut<&IZEMButton::put_BorderImageColor>("BorderImageColor", 118,
                                                                  {"newVal"}),
        });
    return table;
}

// Getter results are discarded, so a field whose getter fails keeps whatever ButtonData's own
// initialisation gave it. The border settings and the picture name are not read.
ButtonData ReadButton(IZEMButton& button) {
    ButtonData data;
    (void)button.get_StartX(&data.startX);
    (void)button.get_StartY(&data.startY);
    (void)button.get_Width(&data.width);
    (void)button.get_Height(&data.height);
    (void)button.get_Up(&data.up);
    (void)button.get_Left(&data.left);
    (void)button.get_Down(&data.down);
    (void)button.get_Right(&data.right);
    (void)button.get_CmdType(&data.cmdType);
    (void)button.get_CmdOp1(&data.cmdOp1);
    (void)button.get_CmdOp2(&data.cmdOp2);
    (void)button.get_AudioTrack(&data.audioTrack);
    (void)button.get_SPTrack(&data.spTrack);
    return data;
}

morvane::com::ClassDescription ZEMButtonClass() {
    morvane::com::ClassDescription description;
    description.clsid = CLSID_CZEMButton;
    description.name = "CZEMButton";
    description.interfaces = {{ZEMButtonTable().Description(), IMPLTYPEFLAG_FDEFAULT}};
    return description;
}

// Type info is built anew from ZEMButtonClass on every call.
HRESULT CZEMButton::GetClassInfo(ITypeInfo** ppTI) {
    return morvane::com::ComBoundary(
        [&] { return morvane::com::CreateClassTypeInfo(ZEMButtonClass(), ppTI); });
}

// The values are stored as given, with no check for negative or zero sizes.
HRESULT CZEMButton::SetRect(int32_t StartX, int32_t StartY, int32_t Width, int32_t Height) {
    startX_ = StartX;
    startY_ = StartY;
    width_ = Width;
    height_ = Height;
    return S_OK;
}

// The parameters run Left, Up, Right, Down, while the property ids run Up, Left, Down, Right (104
// to 107); keep the two orders apart when mapping.
HRESULT CZEMButton::SetMovement(int32_t Left, int32_t Up, int32_t Right, int32_t Down) {
    left_ = Left;
    up_ = Up;
    right_ = Right;
    down_ = Down;
    return S_OK;
}

// Sets all five border fields at once. The text-menu wizard calls this only when its highlight
// style is not kTextHighlight, passing its own values through unchanged.
HRESULT CZEMButton::SetBorder(int32_t Geometry, int32_t Width, int32_t ImageColor,
                              int32_t ActionColor, int32_t SelectColor) {
    borderGeometry_ = Geometry;
    borderWidth_ = Width;
    borderImageColor_ = ImageColor;
    borderActionColor_ = ActionColor;
    borderSelectColor_ = SelectColor;
    return S_OK;
}

HRESULT CZEMButton::SetBorderPicture(BSTR FileName) {
    return morvane::com::ComBoundary([&] {
        // Copied before the old value goes: passing the stored string is harmless.
        borderPicture_ = morvane::com::Bstr(static_cast<const OLECHAR*>(FileName));
        return S_OK;
    });
}

// Command code 1 uses both operands: the title goes in cmdOp1_ and the chapter in cmdOp2_.
HRESULT CZEMButton::JumpToTitle(int32_t Title, int32_t Chapter) {
    cmdType_ = 1;
    cmdOp1_ = Title;
    cmdOp2_ = Chapter;
    return S_OK;
}

// Code 2 sets only cmdOp1_, so cmdOp2_ keeps whatever an earlier command left; for example, it
// stays 3 after JumpToTitle(0, 3).
HRESULT CZEMButton::JumpToPage(int32_t Page) {
    cmdType_ = 2;
    cmdOp1_ = Page;
    return S_OK;
}

HRESULT CZEMButton::SelectAudioTrack(int32_t nVal) {
    audioTrack_ = nVal;
    return S_OK;
}

HRESULT CZEMButton::SelectSPTrack(int32_t nVal) {
    spTrack_ = nVal;
    return S_OK;
}

// Codes 3 and 4 leave both operands untouched.
HRESULT CZEMButton::Resume() {
    cmdType_ = 3;
    return S_OK;
}

HRESULT CZEMButton::Exit() {
    cmdType_ = 4;
    return S_OK;
}

// A null out pointer returns S_OK with nothing written. Otherwise *pVal is nulled first, so a copy
// that does not complete leaves null.
HRESULT CZEMButton::get_BorderPicture(BSTR* pVal) {
    if (pVal == nullptr) {
        return S_OK;
    }
    return morvane::com::ComBoundary([&] {
        *pVal = nullptr;
        *pVal = borderPicture_.Copy();
        return S_OK;
    });
}

// The call is routed through SelectAudioTrack, so the property and the method both write the same
// field.
HRESULT CZEMButton::put_AudioTrack(int32_t newVal) {
    return SelectAudioTrack(newVal);
}

HRESULT CZEMButton::put_SPTrack(int32_t newVal) {
    return SelectSPTrack(newVal);
}

HRESULT CZEMButton::get_StartX(int32_t* pVal) {
    return StoreOut(pVal, startX_);
}

// Each property setter changes one member only; StartX alone can move a button without touching
// its size.
HRESULT CZEMButton::put_StartX(int32_t newVal) {
    startX_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_StartY(int32_t* pVal) {
    return StoreOut(pVal, startY_);
}

HRESULT CZEMButton::put_StartY(int32_t newVal) {
    startY_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Width(int32_t* pVal) {
    return StoreOut(pVal, width_);
}

HRESULT CZEMButton::put_Width(int32_t newVal) {
    width_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Height(int32_t* pVal) {
    return StoreOut(pVal, height_);
}

HRESULT CZEMButton::put_Height(int32_t newVal) {
    height_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Up(int32_t* pVal) {
    return StoreOut(pVal, up_);
}

HRESULT CZEMButton::put_Up(int32_t newVal) {
    up_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Left(int32_t* pVal) {
    return StoreOut(pVal, left_);
}

HRESULT CZEMButton::put_Left(int32_t newVal) {
    left_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Down(int32_t* pVal) {
    return StoreOut(pVal, down_);
}

HRESULT CZEMButton::put_Down(int32_t newVal) {
    down_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_Right(int32_t* pVal) {
    return StoreOut(pVal, right_);
}

HRESULT CZEMButton::put_Right(int32_t newVal) {
    right_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_BorderGeometry(int32_t* pVal) {
    return StoreOut(pVal, borderGeometry_);
}

HRESULT CZEMButton::put_BorderGeometry(int32_t newVal) {
    borderGeometry_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_BorderWidth(int32_t* pVal) {
    return StoreOut(pVal, borderWidth_);
}

HRESULT CZEMButton::put_BorderWidth(int32_t newVal) {
    borderWidth_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_BorderActionColor(int32_t* pVal) {
    return StoreOut(pVal, borderActionColor_);
}

HRESULT CZEMButton::put_BorderActionColor(int32_t newVal) {
    borderActionColor_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_BorderSelectColor(int32_t* pVal) {
    return StoreOut(pVal, borderSelectColor_);
}

HRESULT CZEMButton::put_BorderSelectColor(int32_t newVal) {
    borderSelectColor_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_CmdType(int32_t* pVal) {
    return StoreOut(pVal, cmdType_);
}

// Any code can be stored here, including values outside the 1 to 4 that the helper methods use.
HRESULT CZEMButton::put_CmdType(int32_t newVal) {
    cmdType_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_CmdOp1(int32_t* pVal) {
    return StoreOut(pVal, cmdOp1_);
}

HRESULT CZEMButton::put_CmdOp1(int32_t newVal) {
    cmdOp1_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_CmdOp2(int32_t* pVal) {
    return StoreOut(pVal, cmdOp2_);
}

HRESULT CZEMButton::put_CmdOp2(int32_t newVal) {
    cmdOp2_ = newVal;
    return S_OK;
}

HRESULT CZEMButton::get_AudioTrack(int32_t* pVal) {
    return StoreOut(pVal, audioTrack_);
}

HRESULT CZEMButton::get_SPTrack(int32_t* pVal) {
    return StoreOut(pVal, spTrack_);
}

HRESULT CZEMButton::get_BorderImageColor(int32_t* pVal) {
    return StoreOut(pVal, borderImageColor_);
}

HRESULT CZEMButton::put_BorderImageColor(int32_t newVal) {
    borderImageColor_ = newVal;
    return S_OK;
}

} // namespace morvane::authoring::menus
