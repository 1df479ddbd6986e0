// The video converter component's interface: convert one source video into
// a DVD-Video MPEG-2 program stream in the background while the caller polls.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

// Dual interface; methods in slot order after IUnknown and IDispatch.
struct IVideoConverter : IDispatch {
    // Starts converting the open source into `OutputPath` and returns at once.
    virtual HRESULT Save(BSTR OutputPath) = 0;
    // S_OK when the file holds a video stream that decodes, S_FALSE when refused.
    virtual HRESULT Open(BSTR SourcePath) = 0;
    // Seconds of the source converted so far; exactly -1.0 once the output
    // file is complete. A failed conversion returns a failure code.
    virtual HRESULT GetTimeProcessed(double* pVal) = 0;
    // Length of the open source in seconds (0.0 when unknown).
    virtual HRESULT get_Duration(double* pVal) = 0;
    // Stops a running conversion (its output is deleted).
    virtual HRESULT Close() = 0;
    // Format 12 (DVD MPEG-2), or 13 (the same at a constant video bitrate);
    // bit 30 of Width asks for 16:9, without it 4:3.
    virtual HRESULT SetOutputVideoFormat(int32_t Format, int32_t Width, int32_t Height,
                                         double FrameRate, int32_t Bitrate) = 0;
    // Format 2 (AC-3).
    virtual HRESULT SetOutputAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                         int32_t Channels) = 0;
    // Limits conversions to [Start, End) seconds of the source.
    virtual HRESULT SetTimeInterval(double Start, double End) = 0;
};
MORVANE_INTERFACE_ID(IVideoConverter, "{E3042B88-D89A-43AF-881A-7ECE17D9BFC6}")

// What the converter knows of its open source beyond IVideoConverter,
// reached by QueryInterface.
struct IVideoSourceInfo : IUnknown {
    // The shape of the source's picture as it is shown: width / height with
    // the pixel shape and the recorded rotation applied; 0.0 when it is
    // unknown or no source is open.
    virtual HRESULT get_DisplayAspect(double* pVal) = 0;
};
MORVANE_INTERFACE_ID(IVideoSourceInfo, "{3F6A2C58-0D1E-4B7A-9E25-71C4D8B0A6E3}")

// What the next Save writes for the open source, reached by QueryInterface:
// tells the size of a disc before it is made.
struct IVideoOutputRates : IUnknown {
    // With the output formats set now: the most bits per second the video
    // and the sound take as written (a copied stream at its own rate, an
    // encoded one at the rate it is given), and which of them are copied
    // (VIDEO_COPIED_VIDEO, VIDEO_COPIED_SOUND). Without an open source, the
    // rates given and nothing copied.
    virtual HRESULT GetOutputRates(int32_t* VideoBitrate, int32_t* AudioBitrate,
                                   int32_t* Copied) = 0;
};
MORVANE_INTERFACE_ID(IVideoOutputRates, "{BE3BE66C-6BD2-404F-AAFF-366B03F176C2}")

inline constexpr int32_t VIDEO_COPIED_VIDEO = 1;
inline constexpr int32_t VIDEO_COPIED_SOUND = 2;

inline constexpr CLSID CLSID_CVideoConverter =
    morvane::com::Guid("{2CB8D922-FCB6-4C3D-BF17-EA2FBD98C7D2}");

inline constexpr const char kVideoConverterProgId[] = "Pellimore.VideoConverter.1";
inline constexpr const char kVideoConverterVersionIndependentProgId[] = "Pellimore.VideoConverter";
