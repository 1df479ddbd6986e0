/*
 * Exposes Transcoder to COM clients as IVideoConverter. Each method copies its arguments into the
 * core's types, calls the matching Transcoder member and turns the outcome into an HRESULT. Every
 * method catches all exceptions and converts them with com::hresultFromException, so nothing is
 * thrown across the interface. videoConverterTable gives the names, dispatch ids and parameter
 * names under which late-bound callers reach the same methods.
 */
#include "platform/videoconverter/video_converter_object.h"

#include <cerrno>

namespace morvane::videoconverter {
namespace {

constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorPathNotFound = 3;

} // namespace

const com::DispatchTable<IVideoConverter>& videoConverterTable() {
    using Table = com::DispatchTable<IVideoConverter>;
    // Built once on first use and then shared. GetTimeProcessed's last parameter is marked as its
    // return value, and Duration is exposed as a read-only property.
    static const Table table(
        IID_IVideoConverter, "IVideoConverter",
        {
            Table::method<&IVideoConverter::Save>("Save", 1, {"OutputPath"}),
            Table::method<&IVideoConverter::Open>("Open", 2, {"SourcePath"}),
            Table::method<&IVideoConverter::GetTimeProcessed>("GetTimeProcessed", 3, {"pVal"},
                                                              com::Retval::Last),
            Table::propertyGet<&IVideoConverter::get_Duration>("Duration", 4, {"pVal"}),
            Table::method<&IVideoConverter::Close>("Close", 5),
            Table::method<&IVideoConverter::SetOutputVideoFormat>(
                "SetOutputVideoFormat", 6, {"Format", "Width", "Height", "FrameRate", "Bitrate"}),
            Table::method<&IVideoConverter::SetOutputAudioFormat>(
                "SetOutputAudioFormat", 7, {"Format", "Bitrate", "SampleRate", "Channels"}),
            Table::method<&IVideoConverter::SetTimeInterval>("SetTimeInterval", 8,
                                                             {"Start", "End"}),
        });
    return table;
}

// Translates the errno a failed conversion recorded into an HRESULT; any value not listed, 0
// included, becomes E_FAIL. For example ENOSPC, EDQUOT and EFBIG all become
// HRESULT_FROM_WIN32(kErrorDiskFull).
HRESULT conversionFailure(int errorNumber) {
    switch (errorNumber) {
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return HRESULT_FROM_WIN32(kErrorDiskFull);
    case ENOENT:
    case ENOTDIR:
        return HRESULT_FROM_WIN32(kErrorPathNotFound);
    default:
        return E_FAIL;
    }
}

HRESULT CVideoConverter::Save(BSTR OutputPath) {
    try {
        if (!OutputPath)
            return E_POINTER;
        // A conversion that cannot start is reported by GetTimeProcessed as
        // well, so a caller that polls without looking at this result stops.
        if (core_.save(com::bstrToUtf8(OutputPath)))
            return E_FAIL;
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::Open(BSTR SourcePath) {
    try {
        if (!SourcePath)
            return E_POINTER;
        // A refused file yields S_FALSE, which is a success code. Callers must compare with S_OK,
        // not merely test for failure, to know the file was accepted.
        return core_.open(com::bstrToUtf8(SourcePath)) ? S_OK : S_FALSE;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::GetTimeProcessed(double* pVal) {
    try {
        if (!pVal)
            return E_POINTER;
        const Transcoder::Progress p = core_.progress();
        // Completion is signalled by −1.0 instead of a time, so a polling caller stops on a
        // negative value. Failure sets 0.0 and returns the mapped error.
        switch (p.state) {
        case Transcoder::State::Running:
            *pVal = p.processed;
            return S_OK;
        case Transcoder::State::Done:
            *pVal = -1.0;
            return S_OK;
        case Transcoder::State::Failed:
            *pVal = 0.0;
            return conversionFailure(p.errorNumber);
        case Transcoder::State::Idle:
        case Transcoder::State::Cancelled:
            // Nothing is being written: waiting for -1.0 would never end.
            *pVal = 0.0;
            return E_FAIL;
        }
        // Reached only if the state holds a value outside the enumeration; pVal is then left
        // unchanged.
        return E_UNEXPECTED;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::get_Duration(double* pVal) {
    try {
        if (!pVal)
            return E_POINTER;
        *pVal = core_.duration();
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::Close() {
    try {
        core_.close();
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::SetOutputVideoFormat(int32_t Format, int32_t Width, int32_t Height,
                                              double FrameRate, int32_t Bitrate) {
    try {
        // Values are stored as given. They are resolved into a DvdFormat only when save or
        // outputFormat runs.
        VideoRequest request;
        request.format = Format;
        request.width = Width;
        request.height = Height;
        request.frameRate = FrameRate;
        request.bitrate = Bitrate;
        core_.setVideoFormat(request);
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::SetOutputAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                              int32_t Channels) {
    try {
        // Stored as given, like the video request, and resolved against the source's audio channel
        // count only when the format is worked out.
        AudioRequest request;
        request.format = Format;
        request.bitrate = Bitrate;
        request.sampleRate = SampleRate;
        request.channels = Channels;
        core_.setAudioFormat(request);
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

HRESULT CVideoConverter::SetTimeInterval(double Start, double End) {
    try {
        // Values out of range are corrected rather than refused; for example, a negative start
        // becomes 0.
        core_.setTimeInterval(Start, End);
        return S_OK;
    } catch (...) {
        return com::hresultFromException();
    }
}

} // namespace morvane::videoconverter
