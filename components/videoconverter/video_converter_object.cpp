/*
 * Exposes a Transcoder through a COM interface. Each method checks its pointers, turns BSTR paths
 * into file-system bytes, calls the core inside ComBoundary and maps the outcome to an HRESULT.
 * The dispatch table gives late-bound callers the method names and dispatch ids, and
 * ConversionFailure turns the errno behind a failed conversion into the nearest Windows error.
 * Callers poll through GetTimeProcessed, whose value and result together tell running, finished
 * and failed apart.
 */
#include "components/videoconverter/video_converter_object.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "components/videoconverter/path_text.h"

namespace morvane::videoconverter {
namespace {

// These are Windows error codes, wrapped with HRESULT_FROM_WIN32, for a full disk and for a path
// that cannot be found.
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorPathNotFound = 3;

// The path the caller named, as the bytes of the file system: characters
// for valid UTF-8, lone surrogates U+DC80..U+DCFF for the other bytes.
std::string PathOf(BSTR text) {
    return PathFromUtf16(std::u16string_view(text, com::OlestrLen(text)));
}

} // namespace

CVideoConverter::CVideoConverter() {
    // A conversion left to end in the background keeps the library loaded.
    core_.SetBackgroundHold([] {
        com::LockModule();
        // Each hold takes one module lock, and its deleter releases exactly that one. The static
        // anchor only gives the shared_ptr a non-null pointer; nothing reads it.
        static int anchor = 0;
        return Transcoder::Hold(&anchor, [](void*) { com::UnlockModule(); });
    });
}

const com::DispatchTable<IVideoConverter>& VideoConverterTable() {
    using Table = com::DispatchTable<IVideoConverter>;
    // Built once, on first use. The dispatch ids 1 to 8 are fixed per method, GetTimeProcessed's
    // last parameter serves as its return value, and get_Duration is exposed as the Duration
    // property.
    static const Table table(
        IID_IVideoConverter, "IVideoConverter",
        {
            Table::Method<&IVideoConverter::Save>("Save", 1, {"OutputPath"}),
            Table::Method<&IVideoConverter::Open>("Open", 2, {"SourcePath"}),
            Table::Method<&IVideoConverter::GetTimeProcessed>("GetTimeProcessed", 3, {"pVal"},
                                                              com::Retval::Last),
            Table::PropertyGet<&IVideoConverter::get_Duration>("Duration", 4, {"pVal"}),
            Table::Method<&IVideoConverter::Close>("Close", 5),
            Table::Method<&IVideoConverter::SetOutputVideoFormat>(
                "SetOutputVideoFormat", 6, {"Format", "Width", "Height", "FrameRate", "Bitrate"}),
            Table::Method<&IVideoConverter::SetOutputAudioFormat>(
                "SetOutputAudioFormat", 7, {"Format", "Bitrate", "SampleRate", "Channels"}),
            Table::Method<&IVideoConverter::SetTimeInterval>("SetTimeInterval", 8,
                                                             {"Start", "End"}),
        });
    return table;
}

HRESULT ConversionFailure(int errorNumber) {
    // Example: a write failing with ENOSPC comes back as the Windows disk-full error. An errno
    // with no entry here, or 0 when none is known, gives E_FAIL.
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
    return com::ComBoundary([&]() -> HRESULT {
        if (!OutputPath)
            return E_POINTER;
        // A conversion that cannot start is reported by GetTimeProcessed as
        // well, so a caller that polls without looking at this result stops.
        if (!core_.Save(PathOf(OutputPath)))
            return E_FAIL;
        return S_OK;
    });
}

HRESULT CVideoConverter::Open(BSTR SourcePath) {
    return com::ComBoundary([&]() -> HRESULT {
        if (!SourcePath)
            return E_POINTER;
        // A refused source returns S_FALSE, which is still a success code; no source stays open,
        // so the next Save fails.
        return core_.Open(PathOf(SourcePath)).Ok() ? S_OK : S_FALSE;
    });
}

HRESULT CVideoConverter::GetTimeProcessed(double* pVal) {
    return com::ComBoundary([&]() -> HRESULT {
        if (!pVal)
            return E_POINTER;
        const Transcoder::Progress p = core_.CurrentProgress();
        // Running gives the seconds processed, Done gives -1.0 with S_OK, and Failed gives 0.0
        // with the HRESULT mapped from its errno.
        switch (p.state) {
        case Transcoder::State::Running:
            *pVal = p.processed;
            return S_OK;
        case Transcoder::State::Done:
            *pVal = -1.0;
            return S_OK;
        case Transcoder::State::Failed:
            *pVal = 0.0;
            return ConversionFailure(p.errorNumber);
        case Transcoder::State::Idle:
        case Transcoder::State::Cancelled:
            // Nothing is being written: waiting for -1.0 would never end.
            *pVal = 0.0;
            return E_FAIL;
        }
        // Reached only for a State value that the switch does not name.
        return E_UNEXPECTED;
    });
}

HRESULT CVideoConverter::get_Duration(double* pVal) {
    return com::ComBoundary([&]() -> HRESULT {
        if (!pVal)
            return E_POINTER;
        *pVal = core_.Duration();
        return S_OK;
    });
}

HRESULT CVideoConverter::get_DisplayAspect(double* pVal) {
    return com::ComBoundary([&]() -> HRESULT {
        if (!pVal)
            return E_POINTER;
        *pVal = core_.DisplayAspect();
        return S_OK;
    });
}

HRESULT CVideoConverter::GetOutputRates(int32_t* VideoBitrate, int32_t* AudioBitrate,
                                        int32_t* Copied) {
    return com::ComBoundary([&]() -> HRESULT {
        if (!VideoBitrate || !AudioBitrate || !Copied)
            return E_POINTER;
        // Rates above INT32_MAX are clamped, not wrapped, to fit the 32-bit out-parameters.
        const WrittenRates rates = core_.OutputRates();
        *VideoBitrate = static_cast<int32_t>(std::min<int64_t>(rates.video, INT32_MAX));
        *AudioBitrate = static_cast<int32_t>(std::min<int64_t>(rates.audio, INT32_MAX));
        *Copied = (rates.videoCopied ? VIDEO_COPIED_VIDEO : 0) |
                  (rates.audioCopied ? VIDEO_COPIED_SOUND : 0);
        return S_OK;
    });
}

HRESULT CVideoConverter::Close() {
    // Close reports no failure of its own. Afterwards GetTimeProcessed sees Idle and returns
    // E_FAIL, so a polling caller stops.
    return com::ComBoundary([&] { core_.Close(); });
}

HRESULT CVideoConverter::SetOutputVideoFormat(int32_t Format, int32_t Width, int32_t Height,
                                              double FrameRate, int32_t Bitrate) {
    return com::ComBoundary([&] {
        // The request is stored exactly as given; it is only resolved into a DVD format at Save or
        // OutputFormat.
        VideoRequest request;
        request.format = Format;
        request.width = Width;
        request.height = Height;
        request.frameRate = FrameRate;
        request.bitrate = Bitrate;
        core_.SetVideoFormat(request);
    });
}

HRESULT CVideoConverter::SetOutputAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                              int32_t Channels) {
    return com::ComBoundary([&] {
        AudioRequest request;
        request.format = Format;
        request.bitrate = Bitrate;
        request.sampleRate = SampleRate;
        request.channels = Channels;
        core_.SetAudioFormat(request);
    });
}

HRESULT CVideoConverter::SetTimeInterval(double Start, double End) {
    // Start and End pass through unchanged: the Transcoder turns a negative start into 0 and an
    // end at or before the start into "up to the end".
    return com::ComBoundary([&] { core_.SetTimeInterval(Start, End); });
}

} // namespace morvane::videoconverter
