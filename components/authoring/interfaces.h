// The public interfaces of the DVD project and its titles, the project's
// event interface, and the class and library ids of the authoring component.
// Methods are declared in slot order; `long` arguments are 32-bit.
#pragma once

#include <cstdint>

#include "components/authoring/menus/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

// The component's type library, which is also its application id.
inline constexpr GUID LIBID_Vobrix = morvane::com::Guid("{AF9A9A41-7435-4727-92F8-373DEA0F6218}");

inline constexpr CLSID CLSID_CDVDCreater =
    morvane::com::Guid("{14157D2A-23DB-4CBA-ADA4-948FDFF1046C}");
inline constexpr CLSID CLSID_CMovieParams =
    morvane::com::Guid("{0155A19D-6E0C-4B73-8077-649726F408F3}");

// One title of the project: a source video, its chapters, its output formats
// and what the player does when it ends.
struct IMovieParams : IDispatch {
    virtual HRESULT ChapterAdd(double Time) = 0;
    virtual HRESULT get_ChaptersCount(int32_t* pVal) = 0;
    virtual HRESULT ChapterGetAt(int32_t Index, double* Time) = 0;
    virtual HRESULT ChapterRemoveAt(int32_t Index) = 0;
    virtual HRESULT SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                                   double FrameRate) = 0;
    virtual HRESULT SetAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                   int32_t Channels) = 0;
    virtual HRESULT get_FileName(BSTR* pVal) = 0;
    virtual HRESULT get_Duration(double* pVal) = 0;
    virtual HRESULT JumpToTitle(int32_t nVal) = 0;
    virtual HRESULT CallMenu() = 0;
    virtual HRESULT Exit() = 0;
};
MORVANE_INTERFACE_ID(IMovieParams, "{93EFBC49-378E-48D6-B9AF-DD46C218C39A}")

// The DVD project: its titles, menu set, wizards, output formats, and the
// build of the DVD-Video folder.
struct IDVDCreater : IDispatch {
    virtual HRESULT MovieAdd(BSTR FileName) = 0;
    virtual HRESULT get_MovieCount(int32_t* pVal) = 0;
    virtual HRESULT MovieGetAt(int32_t Index, IMovieParams** pVal) = 0;
    virtual HRESULT MovieRemoveAt(int32_t Index) = 0;
    virtual HRESULT MovieMove(int32_t CurIndex, int32_t NewIndex) = 0;
    virtual HRESULT Save(BSTR FolderName) = 0;
    virtual HRESULT GetEstimationSizeKB(int32_t* pVal) = 0;
    virtual HRESULT GetMenuCreater(IMenuCreater** pMenuCreater) = 0;
    virtual HRESULT SetTempDirectory(BSTR Name) = 0;
    virtual HRESULT JumpToTitle(int32_t nVal) = 0;
    virtual HRESULT JumpToMenu(int32_t nVal) = 0;
    virtual HRESULT GetWizard(int32_t Type, IUnknown** pWizard) = 0;
    virtual HRESULT SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                                   double FrameRate) = 0;
    virtual HRESULT SetAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                   int32_t Channels) = 0;
};
MORVANE_INTERFACE_ID(IDVDCreater, "{206FBFDD-821E-45D4-9433-BB6B0A5F2EA6}")

// Settings of the project beyond those of IDVDCreater, reached from the
// project by QueryInterface. A project that is never asked keeps the
// defaults, which build the disc as IDVDCreater alone describes.
struct IDVDCreaterOptions : IUnknown {
    // How the titles' video bitrate is held: VOBRIX_RATE_AVERAGE (the
    // default) lets it follow the picture around the bitrate;
    // VOBRIX_RATE_CONSTANT holds it second by second, so the size of the disc
    // follows from the titles' lengths (discs filled to a given size).
    virtual HRESULT put_RateControl(int32_t Mode) = 0;
    virtual HRESULT get_RateControl(int32_t* pVal) = 0;
    // The picture shape asked for: VOBRIX_ASPECT_AUTOMATIC (the default: 4:3
    // when the picture of every title is 4:3 or narrower, else 16:9),
    // VOBRIX_ASPECT_4X3 or VOBRIX_ASPECT_16X9.
    virtual HRESULT put_Aspect(int32_t Aspect) = 0;
    virtual HRESULT get_Aspect(int32_t* pVal) = 0;
    // The shape Save gives the disc with its titles as they are now:
    // VOBRIX_ASPECT_4X3 or VOBRIX_ASPECT_16X9.
    virtual HRESULT get_DiscAspect(int32_t* pVal) = 0;
    // How many titles Save converts at once: 0 (the default) lets it decide,
    // converting two at once while one conversion leaves a processor core
    // idle; 1 or 2 fixes the number.
    virtual HRESULT put_TitlesAtOnce(int32_t Count) = 0;
    virtual HRESULT get_TitlesAtOnce(int32_t* pVal) = 0;
};
MORVANE_INTERFACE_ID(IDVDCreaterOptions, "{5E0C7A31-9B62-4F1D-8C3E-2A7B41D6E905}")

inline constexpr int32_t VOBRIX_RATE_AVERAGE = 0;
inline constexpr int32_t VOBRIX_RATE_CONSTANT = 1;
inline constexpr int32_t VOBRIX_ASPECT_AUTOMATIC = 0;
inline constexpr int32_t VOBRIX_ASPECT_4X3 = 1;
inline constexpr int32_t VOBRIX_ASPECT_16X9 = 2;
inline constexpr int32_t VOBRIX_MAX_TITLES_AT_ONCE = 2;

// The most titles one project holds: the titles share one titleset, and a
// titleset holds at most 99.
inline constexpr int32_t kMaxTitles = 99;

// MovieAdd refuses a title beyond kMaxTitles with this status (nothing is
// added; the error description names the limit and the file).
inline constexpr HRESULT VOBRIX_E_TOO_MANY_TITLES = static_cast<HRESULT>(0x80040301u);

// The project's events, a pure dispatch interface: Progress (dispatch id 1)
// with one argument, a VT_I2 | VT_BYREF percentage that a receiver sets to -1
// to stop the running build.
struct _IDVDCreaterEvents : IDispatch {};
MORVANE_INTERFACE_ID(_IDVDCreaterEvents, "{DDB67239-25A7-4A5B-9850-BBF1C435A9B0}")
inline constexpr IID DIID__IDVDCreaterEvents = IID__IDVDCreaterEvents;
inline constexpr DISPID DISPID_Progress = 1;
