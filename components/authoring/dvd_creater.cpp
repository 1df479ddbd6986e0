/*
 * Implements the DVD project object behind the IDVDCreater interface. It keeps an ordered list of
 * titles (each a movie-parameter object plus its internal interface), a menu creater, two wizards
 * and the disc-wide format settings. Format settings are stored first and then pushed to every
 * title, and MovieAdd applies the stored ones to each new title, so all titles share them. Save
 * copies the project into a snapshot and runs the build pipeline, forwarding each progress state
 * to the _IDVDCreaterEvents receivers. The dispatch table and event description give script
 * callers names, dispids and type info for all of this.
 */
#include "components/authoring/dvd_creater.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/com/error_description.h"
#include "platform/com/hresult.h"
#include "platform/com/module.h"
#include "platform/com/runtime.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {

using morvane::com::ComPtr;
using Table = morvane::com::DispatchTable<IDVDCreater>;

// Built once on first use. Retval::Last marks the final parameter of MovieGetAt,
// GetEstimationSizeKB and GetWizard as the value a script caller gets back.
const Table& DvdCreaterTable() {
    static const Table table(
        IID_IDVDCreater, "IDVDCreater",
        {
            Table::Method<&IDVDCreater::MovieAdd>("MovieAdd", 1, {"FileName"}),
            Table::PropertyGet<&IDVDCreater::get_MovieCount>("MovieCount", 2, {"pVal"}),
            Table::Method<&IDVDCreater::MovieGetAt>("MovieGetAt", 3, {"Index", "pVal"},
                                                    morvane::com::Retval::Last),
            Table::Method<&IDVDCreater::MovieRemoveAt>("MovieRemoveAt", 4, {"Index"}),
            Table::Method<&IDVDCreater::MovieMove>("MovieMove", 5, {"CurIndex", "NewIndex"}),
            Table::Method<&IDVDCreater::Save>("Save", 6, {"FolderName"}),
            Table::Method<&IDVDCreater::GetEstimationSizeKB>("GetEstimationSizeKB", 7, {"pVal"},
                                                             morvane::com::Retval::Last),
            Table::Method<&IDVDCreater::GetMenuCreater>("GetMenuCreater", 8, {"pMenuCreater"}),
            Table::Method<&IDVDCreater::SetTempDirectory>("SetTempDirectory", 9, {"Name"}),
            Table::Method<&IDVDCreater::JumpToTitle>("JumpToTitle", 10, {"nVal"}),
            Table::Method<&IDVDCreater::JumpToMenu>("JumpToMenu", 11, {"nVal"}),
            Table::Method<&IDVDCreater::GetWizard>("GetWizard", 12, {"Type", "pWizard"},
                                                   morvane::com::Retval::Last),
            Table::Method<&IDVDCreater::SetVideoFormat>(
                "SetVideoFormat", 13, {"Bitrate", "Width", "Height", "FrameRate"}),
            Table::Method<&IDVDCreater::SetAudioFormat>(
                "SetAudioFormat", 14, {"Format", "Bitrate", "SampleRate", "Channels"}),
        });
    return table;
}

// The single Progress event takes State by reference, so a receiver can rewrite the value that
// FireProgress hands back to the pipeline.
const std::shared_ptr<const morvane::com::InterfaceDescription>& DvdCreaterEventsDescription() {
    static const auto description = [] {
        morvane::com::InterfaceDescription d;
        d.iid = DIID__IDVDCreaterEvents;
        d.name = "_IDVDCreaterEvents";
        d.dispatchOnly = true;
        morvane::com::MemberDescription progress;
        progress.name = "Progress";
        progress.dispid = DISPID_Progress;
        progress.kind = morvane::com::MemberKind::Method;
        progress.params.push_back({"State", static_cast<VARTYPE>(VT_I2 | VT_BYREF), false});
        d.members.push_back(std::move(progress));
        return morvane::com::ShareDescription(std::move(d));
    }();
    return description;
}

namespace {

// The caption of a new title: its file name without folder and extension.
std::u16string CaptionOf(const OLECHAR* fileName) {
    // A null name counts as empty. For example, "/v/clip.mp4" gives "clip", while ".mov" keeps its
    // leading dot.
    std::u16string path(fileName ? fileName : u"");
    auto slash = path.rfind(u'/');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The sign is checked before the cast, so a negative index cannot wrap into a large unsigned
// value.
bool ValidIndex(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

// The folder of this component's library: dvdauthor and spumux are looked
// for there before PATH.
std::string ToolFolder() {
    // The address of this very function locates the library that contains it; an empty string
    // means no folder could be taken from the path.
    std::string path = morvane::com::ModulePath(reinterpret_cast<const void*>(&ToolFolder));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

CDVDCreater::CDVDCreater() : events_(this, DIID__IDVDCreaterEvents) {}

// Each wizard's link back to this project is cleared before the wizard is released, so a wizard
// that outlives this object holds no pointer into it. Event receivers are dropped last.
CDVDCreater::~CDVDCreater() {
    log_.reset();
    for (auto& wizard : wizardInternal_) {
        if (wizard)
            wizard->SetProject(nullptr);
        wizard.reset();
    }
    for (auto& wizard : wizards_)
        wizard.reset();
    tempFolder_.reset();
    menus_.reset();
    titles_.clear();
    events_.UnadviseAll();
}

HRESULT CDVDCreater::FinalConstruct() {
    HRESULT hr = morvane::com::CreateInstance(CLSID_CMenuCreater, menus_);
    if (FAILED(hr))
        return hr;
    // The order fixes GetWizard's Type numbers: 0 is the wizard without menu, 1 the simple text
    // menu. Any failing step returns its HRESULT at once.
    const CLSID* classes[2] = {&CLSID_CWizardDVDWithoutMenu, &CLSID_CWizardDVDSimpleTextMenu};
    for (size_t i = 0; i < 2; ++i) {
        hr = morvane::com::CreateInstance(*classes[i], wizards_[i]);
        if (FAILED(hr))
            return hr;
        hr = wizards_[i].QueryInterface(IID_IVobrixWizardInternal, wizardInternal_[i]);
        if (FAILED(hr))
            return hr;
        wizardInternal_[i]->SetProject(static_cast<ProjectLink*>(this));
    }
    log_ = std::make_unique<DiagnosticLog>("Vobrix");
    return S_OK;
}

bool CDVDCreater::FirstTitleIsPal() const {
    return !titles_.empty() && titles_.front().internal->IsPal();
}

// The state lives in a member so the by-reference argument stays valid through every receiver. The
// value left there after all of them ran is what the pipeline gets; invocation errors are ignored.
int16_t CDVDCreater::FireProgress(int16_t state) {
    state_ = state;
    morvane::com::Variant arg = morvane::com::Variant::ByRef(&state_);
    (void)events_.InvokeEach(DISPID_Progress, {static_cast<VARIANT*>(&arg)});
    return state_;
}

// A full project is refused up front. LoadSource must answer exactly S_OK, so even a success code
// such as S_FALSE leaves the title out.
HRESULT CDVDCreater::MovieAdd(BSTR FileName) {
    return morvane::com::ComBoundary([&]() -> HRESULT {
        // dvdauthor would refuse the disc only at the very end, after every
        // title was converted.
        if (titles_.size() >= static_cast<size_t>(kMaxTitles)) {
            morvane::com::SetErrorDescription(
                "a DVD holds at most " + std::to_string(kMaxTitles) + " titles; " +
                unicode::DisplayUtf8(morvane::com::BstrToUtf8(FileName)) + " was not added");
            return VOBRIX_E_TOO_MANY_TITLES;
        }
        Title title;
        HRESULT hr = morvane::com::CreateInstance(CLSID_CMovieParams, title.params);
        if (FAILED(hr))
            return hr;
        hr = title.params.As(title.internal);
        if (FAILED(hr))
            return hr;
        hr = title.internal->LoadSource(FileName);
        if (hr != S_OK)
            return hr;
        // The converter gets the open first and the output formats after it.
        hr = title.params->SetVideoFormat(videoBitrate_, width_, height_, frameRate_);
        if (FAILED(hr))
            return hr;
        hr = title.params->SetAudioFormat(audioFormat_, audioBitrate_, sampleRate_, channels_);
        if (FAILED(hr))
            return hr;
        std::u16string caption = CaptionOf(FileName);
        // The title goes in before its caption, so a failed caption can be undone by popping it.
        titles_.push_back(std::move(title));
        hr = CaptionKeeper()->CaptionAppend(caption.c_str());
        if (FAILED(hr)) {
            titles_.pop_back(); // the captions stay parallel to the titles
            return hr;
        }
        return S_OK;
    });
}

HRESULT CDVDCreater::get_MovieCount(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<int32_t>(titles_.size());
    return S_OK;
}

// The out pointer is cleared before the range check, so a caller sees null on every failure.
HRESULT CDVDCreater::MovieGetAt(int32_t Index, IMovieParams** pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (!ValidIndex(Index, titles_.size()))
        return E_INVALIDARG;
    return titles_[static_cast<size_t>(Index)].params.CopyTo(pVal);
}

HRESULT CDVDCreater::MovieRemoveAt(int32_t Index) {
    if (!ValidIndex(Index, titles_.size()))
        return E_INVALIDARG;
    // The title and the caption at the same index are removed, and the caption's result becomes
    // the method's result.
    titles_.erase(titles_.begin() + Index);
    return CaptionKeeper()->CaptionRemoveAt(Index);
}

HRESULT CDVDCreater::MovieMove(int32_t CurIndex, int32_t NewIndex) {
    if (!ValidIndex(CurIndex, titles_.size()) || !ValidIndex(NewIndex, titles_.size()))
        return S_OK;
    // Erasing before inserting means NewIndex counts in the shortened list: moving 0 to 2 in
    // [A,B,C] gives [B,C,A]. An out-of-range index is ignored yet still answers S_OK.
    Title moved = std::move(titles_[static_cast<size_t>(CurIndex)]);
    titles_.erase(titles_.begin() + CurIndex);
    titles_.insert(titles_.begin() + NewIndex, std::move(moved)); // capacity is there
    (void)CaptionKeeper()->CaptionMove(CurIndex, NewIndex);
    return S_OK;
}

HRESULT CDVDCreater::Save(BSTR FolderName) {
    // With no titles nothing is built or written, and the call still succeeds.
    if (titles_.empty())
        return S_OK;
    const HRESULT hr = morvane::com::ComBoundary([&] {
        const std::string folder = morvane::com::BstrToUtf8(FolderName);
        (void)log_->Write("Save %s\r\n", folder.c_str());
        // The titles stay alive for the build even when a receiver of the
        // progress removes them from the project meanwhile.
        std::vector<ComPtr<IVobrixTitleInternal>> held;
        std::vector<IVobrixTitleInternal*> titles;
        for (const Title& title : titles_) {
            held.push_back(title.internal);
            titles.push_back(title.internal.get());
        }
        // Everything the build reads is copied here, so changes made through the interface during
        // progress events do not reach the running build.
        errors::Result<ProjectSnapshot> project = Snapshot(folder);
        if (!project) {
            morvane::com::SetErrorDescription(project.Message());
            return S_FALSE;
        }
        BuildPipeline pipeline(std::move(*project), std::move(titles), *log_);
        const StepResult result =
            pipeline.Run([this](int16_t state) { return FireProgress(state); });
        // The cause of a failure; after a success, the disc check's line.
        if (!result) {
            morvane::com::SetErrorDescription(result.Message());
            return S_FALSE;
        }
        if (!pipeline.CheckLine().empty())
            morvane::com::SetErrorDescription(pipeline.CheckLine());
        return S_OK;
    });
    // S_OK and the S_FALSE of an expected failure both count as success here, so only thrown
    // errors reach the fallback description.
    if (SUCCEEDED(hr))
        return hr;
    // An unexpected error stopped the build on the way (the pipeline took
    // back what it wrote); saying so must not throw again.
    (void)morvane::com::ComBoundary([&] {
        morvane::com::SetErrorDescription(
            hr == E_OUTOFMEMORY ? "out of memory" : "an unexpected error stopped the build");
    });
    return hr;
}

// A title whose length cannot be read does not stop the snapshot; it carries lengthError, numbered
// from 1. Only an unreadable menu set fails the whole snapshot.
errors::Result<ProjectSnapshot> CDVDCreater::Snapshot(const std::string& folder) {
    ProjectSnapshot project;
    for (size_t n = 0; n < titles_.size(); ++n) {
        TitleSnapshot& title = project.titles.emplace_back();
        title.source = titles_[n].internal->SourcePath();
        title.isPal = titles_[n].internal->IsPal();
        const HRESULT hr = titles_[n].params->get_Duration(&title.duration);
        if (FAILED(hr))
            title.lengthError = "the converter could not tell the length of title " +
                                std::to_string(n + 1) + " (" + morvane::com::HresultText(hr) + ")";
    }
    morvane::com::ComPtr<IVobrixMenuSetInternal> menus;
    if (FAILED(menus_.QueryInterface(IID_IVobrixMenuSetInternal, menus)))
        return errors::Fail("the menus cannot be read");
    project.pages = menus->Pages();
    project.output.constantRate = rateControl_ == VOBRIX_RATE_CONSTANT;
    project.output.wide = DiscIsWide();
    project.titlesAtOnce = titlesAtOnce_;
    project.firstPlayKind = firstPlayKind_;
    project.firstPlayOperand = firstPlayOperand_;
    project.tempFolder = tempFolder_.Utf8();
    project.outputFolder = folder;
    project.toolFolder = ToolFolder();
    return project;
}

HRESULT CDVDCreater::GetEstimationSizeKB(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    // Each title adds duration times its per-second figure times 2. For example, 60 seconds at a
    // per-second figure of 600 adds 72000 KB.
    double result = 0.0;
    // Each title counts at the rates its streams are written at in the disc
    // Save makes of the titles as they are now: a stream copied from a
    // DVD-ready source at its own rate, whatever the formats ask.
    TitleOutput output;
    output.constantRate = rateControl_ == VOBRIX_RATE_CONSTANT;
    output.wide = DiscIsWide();
    for (const Title& title : titles_) {
        double duration = 0.0;
        HRESULT hr = title.params->get_Duration(&duration);
        if (FAILED(hr))
            return hr;
        TitleRates rates = title.internal->Rates(output);
        double perSecond = (static_cast<double>(rates.audioBitrate) / 16152 + 1.0) +
                           static_cast<double>(rates.videoBitrate) / 16112 + 1.0;
        // A zero GOP length is skipped to avoid dividing by zero.
        if (rates.gopSeconds != 0.0)
            perSecond += 2.0 / rates.gopSeconds;
        double total = result + duration * perSecond * 2;
        // The running total is cut to whole KB after every title.
        result = std::clamp(std::trunc(total), static_cast<double>(INT32_MIN),
                            static_cast<double>(INT32_MAX));
    }
    *pVal = static_cast<int32_t>(result);
    return S_OK;
}

HRESULT CDVDCreater::GetMenuCreater(IMenuCreater** pMenuCreater) {
    return menus_.CopyTo(pMenuCreater);
}

// ComBoundary turns an allocation failure in the string copy into an HRESULT.
HRESULT CDVDCreater::SetTempDirectory(BSTR Name) {
    return morvane::com::ComBoundary(
        [&] { tempFolder_ = morvane::com::Bstr(static_cast<const OLECHAR*>(Name)); });
}

HRESULT CDVDCreater::JumpToTitle(int32_t nVal) {
    // Only records the choice; the operand is not checked here and is used first when Save takes
    // its snapshot.
    firstPlayKind_ = kFirstPlayJumpToTitle;
    firstPlayOperand_ = nVal;
    return S_OK;
}

HRESULT CDVDCreater::JumpToMenu(int32_t nVal) {
    firstPlayKind_ = kFirstPlayJumpToMenu;
    firstPlayOperand_ = nVal;
    return S_OK;
}

HRESULT CDVDCreater::GetWizard(int32_t Type, IUnknown** pWizard) {
    if (!pWizard)
        return E_POINTER;
    *pWizard = nullptr;
    if (!ValidIndex(Type, wizards_.size()))
        return E_INVALIDARG;
    return wizards_[static_cast<size_t>(Type)].CopyTo(pWizard);
}

namespace {

// Applies `set` to every title and answers the first failure (S_OK when
// none failed); every title is set even after a failure.
template <class Titles, class Set> HRESULT FirstFailure(const Titles& titles, Set set) {
    // The first failing HRESULT is kept and later failures do not replace it.
    HRESULT first = S_OK;
    for (const auto& title : titles) {
        const HRESULT hr = set(title);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}

} // namespace

HRESULT CDVDCreater::SetVideoFormat(int32_t Bitrate, int32_t Width, int32_t Height,
                                    double FrameRate) {
    // Stored before the titles are set, so titles added later get the same format through MovieAdd
    // even when an existing title refused it.
    videoBitrate_ = Bitrate;
    width_ = Width;
    height_ = Height;
    frameRate_ = FrameRate;
    return FirstFailure(titles_, [&](const Title& title) {
        return title.params->SetVideoFormat(Bitrate, Width, Height, FrameRate);
    });
}

HRESULT CDVDCreater::SetAudioFormat(int32_t Format, int32_t Bitrate, int32_t SampleRate,
                                    int32_t Channels) {
    audioFormat_ = Format;
    audioBitrate_ = Bitrate;
    sampleRate_ = SampleRate;
    channels_ = Channels;
    return FirstFailure(titles_, [&](const Title& title) {
        return title.params->SetAudioFormat(Format, Bitrate, SampleRate, Channels);
    });
}

HRESULT CDVDCreater::put_RateControl(int32_t Mode) {
    if (Mode != VOBRIX_RATE_AVERAGE && Mode != VOBRIX_RATE_CONSTANT)
        return E_INVALIDARG;
    rateControl_ = Mode;
    return S_OK;
}

HRESULT CDVDCreater::get_RateControl(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = rateControl_;
    return S_OK;
}

HRESULT CDVDCreater::put_Aspect(int32_t Aspect) {
    if (Aspect != VOBRIX_ASPECT_AUTOMATIC && Aspect != VOBRIX_ASPECT_4X3 &&
        Aspect != VOBRIX_ASPECT_16X9)
        return E_INVALIDARG;
    aspect_ = Aspect;
    return S_OK;
}

HRESULT CDVDCreater::get_Aspect(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = aspect_;
    return S_OK;
}

HRESULT CDVDCreater::get_DiscAspect(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    return morvane::com::ComBoundary(
        [&] { *pVal = DiscIsWide() ? VOBRIX_ASPECT_16X9 : VOBRIX_ASPECT_4X3; });
}

HRESULT CDVDCreater::put_TitlesAtOnce(int32_t Count) {
    // Counts from 0 up to and including VOBRIX_MAX_TITLES_AT_ONCE are accepted.
    if (Count < 0 || Count > VOBRIX_MAX_TITLES_AT_ONCE)
        return E_INVALIDARG;
    titlesAtOnce_ = Count;
    return S_OK;
}

HRESULT CDVDCreater::get_TitlesAtOnce(int32_t* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = titlesAtOnce_;
    return S_OK;
}

// An explicit aspect decides alone. In automatic mode an empty project counts as wide.
bool CDVDCreater::DiscIsWide() {
    if (aspect_ != VOBRIX_ASPECT_AUTOMATIC)
        return aspect_ == VOBRIX_ASPECT_16X9;
    if (titles_.empty())
        return true;
    // Halfway between 4:3 and 16:9, measured as a ratio: a picture narrower
    // than this loses less of the screen on a 4:3 disc (3:2 photos and
    // portrait phone clips included).
    const double between = std::sqrt(4.0 / 3.0 * 16.0 / 9.0);
    for (const Title& title : titles_) {
        const double aspect = title.internal->SourceAspect();
        if (!(aspect > 0.0) || aspect >= between)
            return true;
    }
    return false;
}

HRESULT CDVDCreater::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    // The out pointer is cleared even though enumeration is not offered.
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT CDVDCreater::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    // The event point is the only connection point this object offers.
    return morvane::com::FindConnectionPoint({&events_}, riid, ppCP);
}

HRESULT CDVDCreater::GetClassInfo(ITypeInfo** ppTI) {
    if (!ppTI)
        return E_POINTER;
    *ppTI = nullptr;
    // The type info is rebuilt on each call from the dispatch table and the event description,
    // with the events marked as the default source interface.
    return morvane::com::ComBoundary([&] {
        morvane::com::ClassDescription d;
        d.clsid = CLSID_CDVDCreater;
        d.name = "CDVDCreater";
        d.interfaces.push_back({DvdCreaterTable().Description(), IMPLTYPEFLAG_FDEFAULT});
        d.interfaces.push_back(
            {DvdCreaterEventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE});
        return morvane::com::CreateClassTypeInfo(d, ppTI);
    });
}

} // namespace morvane::authoring
