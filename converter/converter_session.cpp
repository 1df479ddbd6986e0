/*
 * Owns one DVD project and one video converter, each created on first use and kept for the
 * session, and keeps the title list in step with the project. AddFiles examines the paths,
 * possibly on helper threads with converters of their own. It adds accepted files to both the
 * project and the title list, reapplying the selected preset after each one. FitFor and Estimate
 * read the project's titles and durations to size the disc. Failures to create a component surface
 * as ComponentError.
 */
#include "converter/converter_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "converter/duration_text.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "platform/com/bstr.h"
#include "platform/com/error_description.h"
#include "platform/com/runtime.h"
#include "shell/open_document.h"

namespace morvane::converter {

namespace {

using morvane::com::Bstr;

// Gives the error's name followed by its hex code, or only the hex code when no name is known.
std::string Describe(HRESULT hr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(hr));
    const char* name = morvane::com::HresultName(hr);
    return name && *name ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

// How the video converter writes the title from `path` on a disc of the
// preset's formats with its video held at `videoBitrate`: a DVD-ready
// source copied where that rate allows, else encoded. A converter that
// cannot tell counts the title as encoded.
TitleStreams StreamsOf(IVideoConverter* converter, const std::string& path, const TPreset& preset,
                       bool wide, int32_t videoBitrate) {
    TitleStreams encoded;
    encoded.audioBitrate = preset.audioBitrate;
    morvane::com::ComPtr<IVideoOutputRates> rates;
    // Without a converter or its rates interface, the title is counted as encoded at the preset's
    // audio bitrate.
    if (!converter || FAILED(morvane::com::ComPtr<IVideoConverter>(converter).As(rates)))
        return encoded;
    // The wide choice travels in bit 30 of the width passed to the converter; the preset's own bit
    // 30 is cleared first.
    constexpr uint32_t kWideFlag = 1u << 30;
    const uint32_t width =
        (static_cast<uint32_t>(preset.frameWidth) & ~kWideFlag) | (wide ? kWideFlag : 0u);
    int32_t video = 0, audio = 0, copied = 0;
    Bstr name(path);
    // Open must return exactly S_OK. Any other result, success codes included, falls back to the
    // encoded count, as does any later failed call.
    if (converter->Open(name.get()) != S_OK ||
        FAILED(converter->SetOutputVideoFormat(13, static_cast<int32_t>(width), preset.frameHeight,
                                               preset.frameRate, videoBitrate)) ||
        FAILED(converter->SetOutputAudioFormat(2, preset.audioBitrate, preset.audioSampleRate,
                                               preset.audioChannels)) ||
        FAILED(rates->GetOutputRates(&video, &audio, &copied)))
        return encoded;
    TitleStreams streams;
    streams.videoCopied = (copied & VIDEO_COPIED_VIDEO) != 0;
    streams.videoBitrate = video;
    streams.audioBitrate = audio;
    return streams;
}

int AvailableCores() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when the count is unknown; one core is assumed then.
    return cores > 0 ? static_cast<int>(cores) : 1;
}

} // namespace

ConverterSession::ConverterSession() = default;
ConverterSession::~ConverterSession() = default;

IDVDCreater* ConverterSession::Project() {
    // Created once and cached. A failure throws instead of returning null, so callers use the
    // pointer directly.
    if (!project_) {
        HRESULT hr = morvane::com::CreateInstance(CLSID_CDVDCreater, project_);
        if (FAILED(hr) || !project_)
            throw ComponentError("the DVD authoring component (libvobrix.so) cannot be created: " +
                                 Describe(hr));
    }
    return project_.get();
}

IVideoConverter* ConverterSession::VideoConverter() {
    if (!videoConverter_) {
        HRESULT hr = morvane::com::CreateInstance(CLSID_CVideoConverter, videoConverter_);
        if (FAILED(hr) || !videoConverter_)
            throw ComponentError("the video converter component (libpellimore.so) cannot be "
                                 "created: " +
                                 Describe(hr));
    }
    return videoConverter_.get();
}

void ConverterSession::ShowRefusal(const std::string& path, const InputVerdict& verdict,
                                   ConverterUser& user) {
    // A refusal without a reason is not shown to the user.
    if (!verdict.reason)
        return;
    shell::Message message = texts::Make(verdict.kind, *verdict.reason);
    message.file = path;
    if (verdict.withPath)
        message.text = path + "\n\n" + message.text;
    user.ShowMessage(message);
}

bool ConverterSession::CheckInputFile(const std::string& path, ConverterUser& user,
                                      std::optional<shell::TextId>* reason) {
    const InputVerdict verdict = ExamineInputFile(path, VideoConverter());
    if (verdict.accepted)
        return true;
    ShowRefusal(path, verdict, user);
    if (reason)
        *reason = verdict.reason;
    return false;
}

void ConverterSession::SetJobs(int jobs) {
    // 0 leaves the choice to the component, and values above its limit are cut down to it. A
    // component without the options interface leaves the setting only in jobs_.
    jobs_ = std::clamp(jobs, 0, VOBRIX_MAX_TITLES_AT_ONCE);
    morvane::com::ComPtr<IDVDCreaterOptions> options;
    if (SUCCEEDED(morvane::com::ComPtr<IDVDCreater>(Project()).As(options)))
        options->put_TitlesAtOnce(jobs_);
}

AddFilesResult ConverterSession::AddFiles(const std::vector<std::string>& paths,
                                          ConverterUser& user) {
    AddFilesResult result;
    // Converters of their own for the threads that examine files ahead: one
    // per core, at most two.
    std::vector<morvane::com::ComPtr<IVideoConverter>> lookers;
    // --jobs 1 gives no helpers and 2 gives two. With 0 there is one helper per core, up to two,
    // so a single-core machine gets one helper.
    const int threads = jobs_ == 1 ? 0 : std::min(jobs_ == 0 ? AvailableCores() : jobs_, 2);
    // A single file is examined on the main converter alone. If a helper cannot be created, the
    // loop stops and only the helpers made so far are used.
    for (int i = 0; i < threads && paths.size() > 1; ++i) {
        morvane::com::ComPtr<IVideoConverter> converter;
        if (FAILED(morvane::com::CreateInstance(CLSID_CVideoConverter, converter)) || !converter)
            break;
        lookers.push_back(std::move(converter));
    }
    InputChecks checks(paths, VideoConverter(), std::move(lookers));
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // Lets the user interface work through its queue between files.
        user.ProcessPendingMessages();
        // Once the limit is reached, each remaining file is refused and recorded with S_OK and no
        // error text.
        if (titles_.Count() >= kMaxTitles) {
            shell::Message message = texts::Make(shell::MessageKind::Error, texts::kTooManyTitles);
            message.text = path + "\n\n" + texts::Fill(message.text, {std::to_string(kMaxTitles)});
            message.file = path;
            user.ShowMessage(message);
            result.refused.push_back({path, texts::kTooManyTitles, S_OK, {}});
            continue;
        }
        // Verdicts are taken by index in path order, matching the order in which the paths were
        // handed to the checks.
        const InputVerdict verdict = checks.Take(i);
        if (!verdict.accepted) {
            ShowRefusal(path, verdict, user);
            result.refused.push_back({path, verdict.reason, S_OK, {}});
            continue;
        }
        Bstr name(path);
        // Cleared before the call, so the text taken after a failed MovieAdd belongs to this call.
        morvane::com::TakeErrorDescription(); // nothing stale
        HRESULT hr = Project()->MovieAdd(name.get());
        // Anything but S_OK counts as a refusal. It is stored with its result and the loader text
        // but not shown as a message here.
        if (hr != S_OK) {
            result.refused.push_back(
                {path, std::nullopt, hr, morvane::com::TakeErrorDescription()});
            continue;
        }
        titles_.AppendRow(path, WholeSeconds(verdict.duration));
        ++result.added;
        // Reapplied after each title, since a disc-filling preset spreads its capacity over all
        // titles.
        ApplyPreset();
    }
    // The question is asked only when something was refused; a yes opens the "Converter" link.
    if (!result.refused.empty() && user.Ask(texts::RefusedFilesQuestion()))
        morvane::shell::OpenLink("Converter");
    return result;
}

bool ConverterSession::ApplyPreset() {
    const TPreset* preset = presets_.Selected();
    // Without a selected preset the project keeps its current formats and false is returned.
    if (!preset)
        return false;
    IDVDCreater* project = Project();
    // A component without the further settings builds as it always did.
    morvane::com::ComPtr<IDVDCreaterOptions> options;
    (void)morvane::com::ComPtr<IDVDCreater>(project).As(options);
    // The shape first: which titles are copied onto a filled disc depends
    // on it.
    if (options) {
        switch (preset->aspect) {
        case PresetAspect::Automatic:
            options->put_Aspect(VOBRIX_ASPECT_AUTOMATIC);
            break;
        case PresetAspect::FourThree:
            options->put_Aspect(VOBRIX_ASPECT_4X3);
            break;
        case PresetAspect::Wide:
            options->put_Aspect(VOBRIX_ASPECT_16X9);
            break;
        }
    }
    // A disc-filling preset gets the fitted bitrate at a constant rate; any other preset keeps its
    // own bitrate at an average rate.
    const std::optional<FittedDisc> fit = FitFor(*preset);
    project->SetVideoFormat(fit ? fit->videoBitrate : preset->videoBitrate, preset->frameWidth,
                            preset->frameHeight, preset->frameRate);
    project->SetAudioFormat(1, preset->audioBitrate, preset->audioSampleRate,
                            preset->audioChannels);
    if (options)
        options->put_RateControl(fit ? VOBRIX_RATE_CONSTANT : VOBRIX_RATE_AVERAGE);
    return true;
}

std::optional<FittedDisc> ConverterSession::Fit() {
    const TPreset* preset = presets_.Selected();
    return preset ? FitFor(*preset) : std::nullopt;
}

std::optional<FittedDisc> ConverterSession::FitFor(const TPreset& preset) {
    if (!preset.FitsToDisc())
        return std::nullopt;
    DiscFitInput input;
    input.capacityBytes = int64_t{preset.fitToDiscMB} * kDiscMegabyte;
    input.audioBitrate = preset.audioBitrate;
    input.mostVideoBitrate = preset.videoBitrate;
    IDVDCreater* project = Project();
    int32_t count = 0;
    // A failed count is treated as no titles.
    if (FAILED(project->get_MovieCount(&count)))
        count = 0;
    for (int32_t i = 0; i < count; ++i) {
        morvane::com::ComPtr<IMovieParams> title;
        double seconds = 0.0;
        // A title whose duration cannot be read counts as 0 seconds.
        if (SUCCEEDED(project->MovieGetAt(i, title.Put())) && title &&
            FAILED(title->get_Duration(&seconds)))
            seconds = 0.0;
        input.titleSeconds.push_back(seconds);
    }
    input.menuPages = MenuPagesFor(count);
    // DVD-ready sources copied onto the disc keep their own size; the
    // others share what is left.
    const std::vector<TitleList::Row>& rows = titles_.Rows();
    // The stream callback needs each project title matched to a row of titles_. When the counts
    // differ, FitToDisc runs without it.
    if (rows.size() == static_cast<size_t>(count)) {
        bool wide = true;
        morvane::com::ComPtr<IDVDCreaterOptions> options;
        int32_t aspect = VOBRIX_ASPECT_16X9;
        if (SUCCEEDED(morvane::com::ComPtr<IDVDCreater>(project).As(options)) &&
            SUCCEEDED(options->get_DiscAspect(&aspect)))
            wide = aspect != VOBRIX_ASPECT_4X3;
        IVideoConverter* converter = VideoConverter();
        // Captures rows and preset by reference, so the callback is valid only while FitToDisc
        // runs.
        input.streams = [&rows, &preset, converter, wide](size_t i, int32_t videoBitrate) {
            return StreamsOf(converter, rows[i].path, preset, wide, videoBitrate);
        };
    }
    return FitToDisc(input);
}

SizeEstimate ConverterSession::Estimate(char decimalSeparator) {
    int64_t kb = 0;
    // The most the folder can take, so a disc that the estimate says fits
    // does.
    if (const std::optional<FittedDisc> fit = Fit()) {
        // Rounds up to whole kilobytes, so 1025 bytes give 2 KB.
        kb = (MaximumFittedBytes(*fit) + 1023) / 1024;
    } else {
        // The project counts each title's streams as they are written.
        int32_t projectKB = 0;
        HRESULT hr = Project()->GetEstimationSizeKB(&projectKB);
        if (FAILED(hr))
            throw ComponentError("the size estimate failed: " + Describe(hr));
        std::vector<double> seconds;
        for (const TitleList::Row& row : titles_.Rows())
            seconds.push_back(static_cast<double>(row.seconds));
        // Widens the project's estimate to the most the folder can take, given these durations and
        // the menu pages for this many titles.
        const int64_t most = MaximumFolderBytes(int64_t{projectKB} * 1024, seconds,
                                                MenuPagesFor(static_cast<int>(seconds.size())));
        kb = (most + 1023) / 1024;
    }
    return {kb, SizeBarWidth(kb), SizeBarFraction(kb), SizeText(kb, decimalSeparator)};
}

void ConverterSession::Remove() {
    // ApplyPreset follows, so a disc-filling preset is refitted to the titles that remain.
    titles_.Remove();
    ApplyPreset();
}

void ConverterSession::RemoveAll() {
    titles_.RemoveAll();
    ApplyPreset();
}

void ConverterSession::MovieRemoveAt(int32_t index) {
    // Passes straight to the project; titles_ is not changed here and the result is not checked.
    Project()->MovieRemoveAt(index);
}

void ConverterSession::MovieMove(int32_t curIndex, int32_t newIndex) {
    Project()->MovieMove(curIndex, newIndex);
}

} // namespace morvane::converter
