// The DVD project: its titles, menu set, two layout wizards, output formats
// and first-play command, the build of the DVD-Video folder (Save, which runs
// a BuildPipeline on a snapshot of the project) and the Progress events that
// report it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/authoring/build_pipeline.h"
#include "components/authoring/diagnostic_log.h"
#include "components/authoring/interfaces.h"
#include "components/authoring/internal.h"
#include "components/authoring/title_internal.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/typeinfo.h"

namespace morvane::authoring {

const morvane::com::DispatchTable<IDVDCreater>& DvdCreaterTable();
// The event interface as the type information describes it.
const std::shared_ptr<const morvane::com::InterfaceDescription>& DvdCreaterEventsDescription();

class CDVDCreater final
    : public morvane::com::Object<CDVDCreater, IDVDCreater, IConnectionPointContainer,
                                  IProvideClassInfo, IDVDCreaterOptions>,
      private ProjectLink {
public:
    CDVDCreater();
    ~CDVDCreater() override;
    // Creates the menu set and the two wizards through class creation, hands
    // the wizards their back reference, then opens the log.
    HRESULT FinalConstruct();

    MORVANE_COM_DISPATCH(DvdCreaterTable())

    // IDVDCreater
    HRESULT MovieAdd(BSTR FileName) override;
    HRESULT get_MovieCount(int32_t* pVal) override;
    HRESULT MovieGetAt(int32_t Index, IMovieParams** pVal) override;
    HRESULT MovieRemoveAt(int32_t Index) override;
    HRESULT MovieMove(int32_t CurIndex, int32_t NewIndex) override;
    HRESULT Save(BSTR FolderName) override;
    HRESULT GetEstimationSizeKB(int32_t* pVal) override;
    HRESULT GetMenuCreater(IMenuCreater** pMenuCreater) override;
    HRESULT SetTempDirectory(BSTR Name) override;
    HRESULT JumpToTitle(int32_t nVal) override;
    HRESULT JumpToMenu(int32_t nVal) override;
    HRESULT GetWizard(int32_t Type, IUnknown** pWizard) override;
    HRESULT SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                           double FrameRate) override;
    HRESULT SetAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                           int32_t Channels) override;

    // IDVDCreaterOptions
    HRESULT put_RateControl(int32_t Mode) override;
    HRESULT get_RateControl(int32_t* pVal) override;
    HRESULT put_Aspect(int32_t Aspect) override;
    HRESULT get_Aspect(int32_t* pVal) override;
    HRESULT get_DiscAspect(int32_t* pVal) override;
    HRESULT put_TitlesAtOnce(int32_t Count) override;
    HRESULT get_TitlesAtOnce(int32_t* pVal) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IProvideClassInfo
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

private:
    struct Title {
        morvane::com::ComPtr<IMovieParams> params;
        morvane::com::ComPtr<IVobrixTitleInternal> internal;
    };

    // ProjectLink
    IDVDCreater* Project() override { return this; }
    std::string TempFolder() const override { return tempFolder_.Utf8(); }
    bool FirstTitleIsPal() const override;

    // Whether the disc is authored 16:9: as asked, or automatically unless
    // the picture of every title is 4:3 or narrower.
    bool DiscIsWide();

    // Sets the state, tells every receiver and returns the state as they
    // left it (-1: stop).
    int16_t FireProgress(int16_t state);

    // What a build of the project into `folder` reads of it, as it is now.
    errors::Result<ProjectSnapshot> Snapshot(const std::string& folder);

    IVobrixWizardInternal* CaptionKeeper() const { return wizardInternal_[1].get(); }

    std::vector<Title> titles_;
    morvane::com::ComPtr<IMenuCreater> menus_;
    morvane::com::Bstr tempFolder_;
    std::array<morvane::com::ComPtr<IUnknown>, 2> wizards_;
    std::array<morvane::com::ComPtr<IVobrixWizardInternal>, 2> wizardInternal_;
    int32_t firstPlayKind_ = kFirstPlayNone;
    int32_t firstPlayOperand_ = 0;
    double frameRate_ = 29.970029970029973;
    int32_t width_ = 720, height_ = 480, videoBitrate_ = 6000;
    int32_t audioFormat_ = 0, sampleRate_ = 48000, channels_ = 2, audioBitrate_ = 128000;
    int32_t rateControl_ = VOBRIX_RATE_AVERAGE;
    int32_t aspect_ = VOBRIX_ASPECT_AUTOMATIC;
    int32_t titlesAtOnce_ = 0;
    int16_t state_ = 0;
    morvane::com::ConnectionPoint events_;
    std::unique_ptr<DiagnosticLog> log_;
};

} // namespace morvane::authoring
