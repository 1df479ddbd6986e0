// CVideoConverter: the component object around the transcoder core.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "components/videoconverter/ivideoconverter.h"
#include "components/videoconverter/transcoder.h"

namespace morvane::videoconverter {

// Declared outside the class so the dispatch macro below can name it; it returns a const
// reference, so the table is not copied per object.
const com::DispatchTable<IVideoConverter>& VideoConverterTable();

// A single final object implements IVideoConverter, IVideoSourceInfo and IVideoOutputRates through
// the com::Object base, which takes the class itself as its first template argument.
class CVideoConverter final
    : public com::Object<CVideoConverter, IVideoConverter, IVideoSourceInfo, IVideoOutputRates> {
public:
    MORVANE_COM_DISPATCH(VideoConverterTable())

    CVideoConverter();

    HRESULT Save(BSTR OutputPath) override;
    HRESULT Open(BSTR SourcePath) override;
    HRESULT GetTimeProcessed(double* pVal) override;
    HRESULT get_Duration(double* pVal) override;
    HRESULT Close() override;
    HRESULT SetOutputVideoFormat(int32_t Format, int32_t Width, int32_t Height, double FrameRate,
                                 int32_t Bitrate) override;
    HRESULT SetOutputAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                 int32_t Channels) override;
    HRESULT SetTimeInterval(double Start, double End) override;

    // IVideoSourceInfo
    HRESULT get_DisplayAspect(double* pVal) override;

    // IVideoOutputRates
    HRESULT GetOutputRates(int32_t* VideoBitrate, int32_t* AudioBitrate, int32_t* Copied) override;

private:
    // Held by value, so the transcoder is created and destroyed with the component object and
    // never shared between instances.
    Transcoder core_;
};

// The HRESULT that reports a failed conversion with errno value `ErrorNumber`.
[[nodiscard]] HRESULT ConversionFailure(int errorNumber);

} // namespace morvane::videoconverter
