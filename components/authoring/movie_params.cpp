/*
 * A DVD title: a source video with its own converter, a list of chapter times, the chosen output
 * formats and a post command. Scripts reach it through the IMovieParams dispatch table; the disc
 * builder uses the IVobrixTitleInternal side. SetVideoFormat and SetAudioFormat pass formats to
 * the converter and keep them only once the converter accepts them. Later, StartConversion
 * reapplies the video format in the disc's shape and rate control before Save. PollConversion is
 * then called until it reports done, and ConversionDone records the output size and a default
 * chapter.
 */
#include "components/authoring/movie_params.h"

#include <sys/stat.h>

#include "platform/com/error_description.h"
#include "platform/com/hresult.h"
#include "platform/com/runtime.h"
#include "platform/com/typeinfo.h"

namespace morvane::authoring {

using Table = morvane::com::DispatchTable<IMovieParams>;

namespace {

// The converter's fixed values: DVD MPEG-2 video with its bitrate as an
// average, the same held constant, and the width flag of a 16:9 picture.
constexpr int32_t kFormatAverage = 12;
constexpr int32_t kFormatConstant = 13;
constexpr uint32_t kWideFlag = 0x40000000u;

} // namespace

// Dispatch ids run from 1 to 11 in this order. Retval::Last marks ChapterGetAt's Time argument as
// the return value for script callers.
const Table& MovieParamsTable() {
    static const Table table(
        IID_IMovieParams, "IMovieParams",
        {
            Table::Method<&IMovieParams::ChapterAdd>("ChapterAdd", 1, {"Time"}),
            Table::PropertyGet<&IMovieParams::get_ChaptersCount>("ChaptersCount", 2, {"pVal"}),
            Table::Method<&IMovieParams::ChapterGetAt>("ChapterGetAt", 3, {"Index", "Time"},
                                                       morvane::com::Retval::Last),
            Table::Method<&IMovieParams::ChapterRemoveAt>("ChapterRemoveAt", 4, {"Index"}),
            Table::Method<&IMovieParams::SetVideoFormat>(
                "SetVideoFormat", 5, {"Bitrate", "Width", "Height", "FrameRate"}),
            Table::Method<&IMovieParams::SetAudioFormat>(
                "SetAudioFormat", 6, {"Format", "Bitrate", "SampleRate", "Channels"}),
            Table::PropertyGet<&IMovieParams::get_FileName>("FileName", 7, {"pVal"}),
            Table::PropertyGet<&IMovieParams::get_Duration>("Duration", 8, {"pVal"}),
            Table::Method<&IMovieParams::JumpToTitle>("JumpToTitle", 9, {"nVal"}),
            Table::Method<&IMovieParams::CallMenu>("CallMenu", 10),
            Table::Method<&IMovieParams::Exit>("Exit", 11),
        });
    return table;
}

// Every other method dereferences converter_ without checking it, so they depend on this creation
// having succeeded.
HRESULT CMovieParams::FinalConstruct() {
    return morvane::com::CreateInstance(CLSID_CVideoConverter, converter_);
}

HRESULT CMovieParams::QueryExtra(REFIID iid, void** out) {
    if (iid == IID_IVobrixTitleInternal) {
        *out = static_cast<IVobrixTitleInternal*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Chapters are kept in the order they are added. They are not sorted and duplicates are allowed.
HRESULT CMovieParams::ChapterAdd(double Time) {
    return morvane::com::ComBoundary([&] { chapters_.push_back(Time); });
}

HRESULT CMovieParams::get_ChaptersCount(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<int32_t>(chapters_.size());
    return S_OK;
}

// Indexes start at zero. With three chapters, index 3 and any negative index give E_INVALIDARG.
HRESULT CMovieParams::ChapterGetAt(int32_t Index, double* Time) {
    if (!Time)
        return E_POINTER;
    if (Index < 0 || static_cast<size_t>(Index) >= chapters_.size())
        return E_INVALIDARG;
    *Time = chapters_[static_cast<size_t>(Index)];
    return S_OK;
}

HRESULT CMovieParams::ChapterRemoveAt(int32_t Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= chapters_.size())
        return E_INVALIDARG;
    // Later chapters move down by one, so their indexes change. After removing index 0 of three,
    // the old index 2 becomes index 1.
    chapters_.erase(chapters_.begin() + Index);
    return S_OK;
}

HRESULT CMovieParams::SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                                     double FrameRate) {
    // The converter takes the width with bit 30 set and the fixed format 12.
    // A width that already carries the bit keeps it (adding it again would
    // carry into the sign and lose it).
    const auto flaggedWidth = static_cast<int32_t>(static_cast<uint32_t>(Width) | kWideFlag);
    // When the converter refuses the format, nothing is stored, and the previously accepted format
    // stays in force.
    HRESULT hr =
        converter_->SetOutputVideoFormat(kFormatAverage, flaggedWidth, Height, FrameRate, Bitrate);
    if (FAILED(hr))
        return hr;
    // Only an exact 25.0 counts as PAL; any other rate, such as 29.97, does not.
    isPal_ = FrameRate == 25.0;
    frameRate_ = FrameRate;
    gopSeconds_ = isPal_ ? 0.48 : 0.4004;
    // The width is stored as passed, without the flag. SetOutputVideo later clears bit 30 and sets
    // it again according to the output's shape.
    width_ = Width;
    height_ = Height;
    videoBitrate_ = Bitrate;
    return S_OK;
}

HRESULT CMovieParams::SetAudioFormat(int32_t /*Format*/, int32_t Bitrate, int32_t SampleRate,
                                     int32_t Channels) {
    // The caller's Format is ignored and the converter always gets format 2. Only the bitrate,
    // sample rate and channels come from the caller.
    HRESULT hr = converter_->SetOutputAudioFormat(2, Bitrate, SampleRate, Channels);
    if (FAILED(hr))
        return hr;
    sampleRate_ = SampleRate;
    channels_ = Channels;
    audioBitrate_ = Bitrate;
    return S_OK;
}

HRESULT CMovieParams::get_FileName(BSTR* pVal) {
    if (!pVal)
        return S_OK;
    *pVal = nullptr;
    // The result is cleared first, so a failed copy leaves null rather than an old pointer.
    return morvane::com::ComBoundary([&] { *pVal = fileName_.Copy(); });
}

HRESULT CMovieParams::get_Duration(double* pVal) {
    if (!pVal)
        return E_POINTER;
    return converter_->get_Duration(pVal);
}

HRESULT CMovieParams::JumpToTitle(int32_t nVal) {
    // Only the latest post command is kept. CallMenu and Exit leave postOperand_ as it was.
    postKind_ = kPostJumpToTitle;
    postOperand_ = nVal;
    return S_OK;
}

HRESULT CMovieParams::CallMenu() {
    postKind_ = kPostCallMenu;
    return S_OK;
}

HRESULT CMovieParams::Exit() {
    postKind_ = kPostExit;
    return S_OK;
}

HRESULT CMovieParams::GetClassInfo(ITypeInfo** ppTI) {
    if (!ppTI)
        return E_POINTER;
    *ppTI = nullptr;
    // A new type description is built on each call, with the IMovieParams dispatch description as
    // the default interface.
    return morvane::com::ComBoundary([&] {
        morvane::com::ClassDescription d;
        d.clsid = CLSID_CMovieParams;
        d.name = "CMovieParams";
        d.interfaces.push_back({MovieParamsTable().Description(), IMPLTYPEFLAG_FDEFAULT});
        return morvane::com::CreateClassTypeInfo(d, ppTI);
    });
}

HRESULT CMovieParams::LoadSource(BSTR fileName) {
    return morvane::com::ComBoundary([&] {
        HRESULT hr = converter_->Open(fileName);
        // The name is kept only on exactly S_OK. A success code such as S_FALSE is returned as
        // success but leaves the old name.
        if (hr == S_OK)
            fileName_ = morvane::com::Bstr(static_cast<const OLECHAR*>(fileName));
        return hr;
    });
}

void CMovieParams::Fail(const char* call, HRESULT hr, TranscodeFailure& failure) {
    failure.call = call;
    failure.status = hr;
    // The description is taken before Close runs, so the close call cannot replace it. Close's own
    // result is discarded.
    failure.description = morvane::com::TakeErrorDescription();
    (void)converter_->Close();
}

HRESULT CMovieParams::SetOutputVideo(const TitleOutput& output) {
    // With width_ = 720, a wide output gives 720 | 0x40000000 and a narrow one gives plain 720. A
    // width stored with the bit is cleared for a narrow output.
    const uint32_t width =
        (static_cast<uint32_t>(width_) & ~kWideFlag) | (output.wide ? kWideFlag : 0u);
    return converter_->SetOutputVideoFormat(output.constantRate ? kFormatConstant : kFormatAverage,
                                            static_cast<int32_t>(width), height_, frameRate_,
                                            videoBitrate_);
}

// As a side effect, this leaves the converter set to this output's video format. The GOP length
// always stays the title's own.
TitleRates CMovieParams::Rates(const TitleOutput& output) {
    TitleRates rates{videoBitrate_, audioBitrate_, gopSeconds_};
    // The converter tells what it will write for the source with these
    // formats: a copied stream at its own rate, an encoded one at the rate
    // it makes of the title's. A converter that cannot tell leaves the
    // title's own.
    morvane::com::ComPtr<IVideoOutputRates> written;
    // Either a converter without IVideoOutputRates or a refused format returns the title's stored
    // rates unchanged.
    if (FAILED(converter_.As(written)) || FAILED(SetOutputVideo(output)))
        return rates;
    int32_t video = 0, audio = 0, copied = 0;
    if (FAILED(written->GetOutputRates(&video, &audio, &copied)))
        return rates;
    rates.videoBitrate = video;
    rates.audioBitrate = audio;
    return rates;
}

// The format must be set before Save. Either failure fills `failure` and closes the converter
// through Fail.
bool CMovieParams::StartConversion(const std::string& outputPath, const TitleOutput& output,
                                   TranscodeFailure& failure) {
    HRESULT hr = SetOutputVideo(output);
    if (FAILED(hr)) {
        Fail("SetOutputVideoFormat", hr, failure);
        return false;
    }
    morvane::com::Bstr path(outputPath);
    hr = converter_->Save(path.get());
    if (FAILED(hr)) {
        Fail("Save", hr, failure);
        return false;
    }
    return true;
}

ConversionState CMovieParams::PollConversion(double& processed, TranscodeFailure& failure) {
    processed = 0.0;
    const HRESULT hr = converter_->GetTimeProcessed(&processed);
    if (FAILED(hr)) {
        Fail("GetTimeProcessed", hr, failure);
        return ConversionState::Failed;
    }
    // A processed time of -1 means done. Any other value is the progress so far and means still
    // running.
    return processed == -1.0 ? ConversionState::Done : ConversionState::Running;
}

void CMovieParams::StopConversion() {
    (void)converter_->Close();
}

void CMovieParams::ConversionDone(const std::string& outputPath) {
    // Every converted title gets at least one chapter, at time 0, for the script data.
    if (chapters_.empty())
        chapters_.push_back(0.0);
    struct stat st {};
    // Size in KB is bytes shifted right by ten. For example, 5,000,000 bytes gives 4882. When stat
    // fails or the path is not a regular file, the previous size stays.
    if (::stat(outputPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        sizeKB_ =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) >> 10));
}

double CMovieParams::SourceAspect() {
    morvane::com::ComPtr<IVideoSourceInfo> info;
    double aspect = 0.0;
    // Zero stands for an aspect the converter cannot give, whether the interface is missing or the
    // call fails.
    if (FAILED(converter_.As(info)) || FAILED(info->get_DisplayAspect(&aspect)))
        return 0.0;
    return aspect;
}

ScriptTitle CMovieParams::ScriptData() {
    // The chapter list is copied into the script data, so later chapter edits do not change what
    // was returned.
    return ScriptTitle{isPal_, chapters_, postKind_, postOperand_};
}

} // namespace morvane::authoring
