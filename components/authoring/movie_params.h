// A title of the DVD project: the source video with its own converter, its
// chapters, its output formats and its post command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/authoring/interfaces.h"
#include "components/authoring/title_internal.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "components/videoconverter/ivideoconverter.h"

namespace morvane::authoring {

const morvane::com::DispatchTable<IMovieParams>& MovieParamsTable();

class CMovieParams final
    : public morvane::com::Object<CMovieParams, IMovieParams, IProvideClassInfo>,
      public IVobrixTitleInternal {
    using Base = morvane::com::Object<CMovieParams, IMovieParams, IProvideClassInfo>;

public:
    CMovieParams() = default;
    // Creates the title's converter; the title cannot exist without one.
    HRESULT FinalConstruct();

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return Base::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    HRESULT QueryExtra(REFIID iid, void** out);

    MORVANE_COM_DISPATCH(MovieParamsTable())

    // IMovieParams
    HRESULT ChapterAdd(double Time) override;
    HRESULT get_ChaptersCount(int32_t* pVal) override;
    HRESULT ChapterGetAt(int32_t Index, double* Time) override;
    HRESULT ChapterRemoveAt(int32_t Index) override;
    HRESULT SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                           double FrameRate) override;
    HRESULT SetAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                           int32_t Channels) override;
    HRESULT get_FileName(BSTR* pVal) override;
    HRESULT get_Duration(double* pVal) override;
    HRESULT JumpToTitle(int32_t nVal) override;
    HRESULT CallMenu() override;
    HRESULT Exit() override;

    // IProvideClassInfo
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // IVobrixTitleInternal
    HRESULT LoadSource(BSTR fileName) override;
    bool StartConversion(const std::string& outputPath, const TitleOutput& output,
                         TranscodeFailure& failure) override;
    ConversionState PollConversion(double& processed, TranscodeFailure& failure) override;
    void StopConversion() override;
    void ConversionDone(const std::string& outputPath) override;
    double SourceAspect() override;
    std::string SourcePath() override { return fileName_.Utf8(); }
    ScriptTitle ScriptData() override;
    bool IsPal() override { return isPal_; }
    int32_t SizeKB() override { return sizeKB_; }
    TitleRates Rates(const TitleOutput& output) override;

private:
    morvane::com::Bstr fileName_;
    morvane::com::ComPtr<IVideoConverter> converter_;
    std::vector<double> chapters_;
    // The failing converter call, described while its description is fresh;
    // the conversion is closed.
    void Fail(const char* call, HRESULT hr, TranscodeFailure& failure);
    // Gives the converter the title's video format in the disc's shape and
    // rate control.
    HRESULT SetOutputVideo(const TitleOutput& output);

    bool isPal_ = false;
    double frameRate_ = 0.0;
    int32_t width_ = 0, height_ = 0, videoBitrate_ = 0;
    int32_t sampleRate_ = 0, channels_ = 0, audioBitrate_ = 0;
    double gopSeconds_ = 0.0;
    int32_t sizeKB_ = 0;
    int32_t postKind_ = kPostExit;
    int32_t postOperand_ = 0;
};

} // namespace morvane::authoring
