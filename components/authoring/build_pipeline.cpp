// Save: the build of the DVD-Video folder from the project. Prepares the
// output folders, transcodes every title (progress 0 to 70, shared by
// duration), has the menu set make its menu videos, writes and runs the
// authoring script (70 to 100), removes the intermediate files and reports
// 100. While a step waits, the current value is reported again every 50 ms.
//
// A build that fails or is stopped takes away what it wrote into VIDEO_TS
// (and only that), and a failure leaves its cause as the error description.
//
// The finished folder is played through libdvdnav before the build counts as
// done (disc_check.h): a disc whose navigation does not lead where the
// project says fails the build with the fault found. The check's line goes
// into the log, and after a success it is left as the description too, so a
// client can show it.
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "components/authoring/create_dvd_structure.h"
#include "components/authoring/disc_check.h"
#include "components/authoring/dvd_creater.h"
#include "components/authoring/menus/menu_video_encoder.h"
#include "components/authoring/output_folders.h"
#include "components/authoring/title_conversions.h"
#include "platform/com/error_description.h"
#include "platform/com/hresult.h"
#include "platform/com/module.h"
#include "platform/paths/paths.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {
namespace {

using morvane::unicode::DisplayUtf8;

// The folder of this component's library: dvdauthor and spumux are looked
// for there before PATH.
std::string ToolFolder() {
    std::string path = morvane::com::ModulePath(reinterpret_cast<const void*>(&ToolFolder));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The end of the build after a step that failed or was stopped: S_FALSE
// with the cause in `error`, or S_OK after a stop.
HRESULT EndOfStep(const StepResult& result, std::string& error) {
    if (result)
        return S_OK;
    error = result.Message();
    return S_FALSE;
}

} // namespace

HRESULT CDVDCreater::Save(BSTR FolderName) {
    if (titles_.empty())
        return S_OK;
    bool ended = false;
    const HRESULT hr = morvane::com::ComBoundary([&] {
        std::string folder = morvane::com::BstrToUtf8(FolderName);
        (void)log_->Write("Save %s\r\n", folder.c_str());
        // The cause of a failure; after a success, the disc check's line.
        std::string said;
        const HRESULT result = SaveSteps(folder, said);
        if (result != S_OK || !said.empty())
            morvane::com::SetErrorDescription(said);
        ended = true;
        return result;
    });
    if (ended)
        return hr;
    // An unexpected error stopped the build on the way; what is left to do
    // here must not throw again.
    (void)morvane::com::ComBoundary([&] {
        RemoveIntermediateFiles();
        morvane::com::SetErrorDescription(
            hr == E_OUTOFMEMORY ? "out of memory" : "an unexpected error stopped the build");
    });
    return hr;
}

HRESULT CDVDCreater::SaveSteps(const std::string& folder, std::string& error) {
    if (tempFolder_.Length() == 0) {
        error = "no temporary folder was set";
        (void)log_->Write("No temporary folder set\r\n");
        return S_FALSE;
    }
    // An empty name would put the folders at the root of the file system.
    if (folder.empty()) {
        error = "no output folder was given";
        (void)log_->Write("CreateFolder FALSE. %s\r\n", folder.c_str());
        return S_FALSE;
    }
    if (!SourcesOutsideTheBuild(folder, error)) {
        (void)log_->Write("Save refused: %s\r\n", error.c_str());
        return S_FALSE;
    }
    DiscFolders disc;
    if (errors::Status prepared = disc.Prepare(folder); !prepared) {
        error = prepared.Message();
        (void)log_->Write("CreateFolder FALSE. %s\r\n", folder.c_str());
        return S_FALSE;
    }
    // From here on whatever ends the build early takes back what it wrote,
    // an unexpected error included.
    auto abandon = [&] {
        RemoveIntermediateFiles();
        disc.RemoveBuildOutput();
    };
    struct OnUnwind {
        std::function<void()> action;
        int exceptions = std::uncaught_exceptions();
        ~OnUnwind() {
            if (std::uncaught_exceptions() <= exceptions)
                return;
            try {
                action();
            } catch (...) {
                // Nothing more can be taken back.
            }
        }
    } onUnwind{abandon};

    ProgressBeat beat([this](int16_t state) { return FireProgress(state); });
    const StepResult transcoded = TranscodeTitles(beat);
    if (!transcoded || Stopped(transcoded)) {
        abandon();
        return EndOfStep(transcoded, error);
    }
    const StepResult menus = BuildMenus(beat);
    if (!menus || Stopped(menus)) {
        if (!menus)
            (void)log_->Write("Save Menu Error\r\n");
        abandon();
        return EndOfStep(menus, error);
    }
    const StepResult authored = CreateDvdStructure(folder, beat, error);
    if (!authored) {
        (void)log_->Write("Create DVD Structure Error\r\n");
        abandon();
        return EndOfStep(authored, error);
    }
    // A stop during authoring ends the build as a finished one, but leaves
    // no half-written disc behind.
    if (Stopped(authored))
        disc.RemoveBuildOutput();
    (void)beat.Beat();
    RemoveIntermediateFiles();
    (void)beat.Report(100);
    (void)log_->Write("Out Save = S_OK\r\n");
    return S_OK;
}

bool CDVDCreater::SourcesOutsideTheBuild(const std::string& folder, std::string& error) {
    struct Area {
        std::filesystem::path resolved;
        std::string shown;
        const char* why;
    };
    const std::string temp = tempFolder_.Utf8();
    const Area areas[] = {
        {paths::Resolved(folder + "/VIDEO_TS"), folder + "/VIDEO_TS", "which the build empties"},
        {paths::Resolved(folder + "/AUDIO_TS"), folder + "/AUDIO_TS", "which the build empties"},
        {paths::Resolved(temp), temp, "where the build writes its intermediate files"},
    };
    for (size_t n = 0; n < titles_.size(); ++n) {
        const std::string source = titles_[n].internal->SourcePath();
        if (source.empty())
            continue;
        const std::filesystem::path resolved = paths::Resolved(source);
        for (const Area& area : areas) {
            if (!paths::StrictlyInside(resolved, area.resolved))
                continue;
            error = "the video of title " + std::to_string(n + 1) + " (" + DisplayUtf8(source) +
                    ") lies in " + DisplayUtf8(area.shown) + ", " + area.why;
            return false;
        }
    }
    return true;
}

StepResult CDVDCreater::TranscodeTitles(ProgressBeat& beat) {
    const std::string temp = tempFolder_.Utf8();
    const size_t count = titles_.size();
    auto durationFailure = [&](size_t index, HRESULT hr) {
        const std::string what = "the converter could not tell the length of title " +
                                 std::to_string(index + 1) + " (" + morvane::com::HresultText(hr) +
                                 ")";
        (void)log_->Write("Transcode Error %zu: %s\r\n", index, what.c_str());
        return errors::Fail(what);
    };

    std::vector<TitleJob> jobs;
    jobs.reserve(count);
    for (size_t n = 0; n < count; ++n) {
        double duration = 0.0;
        HRESULT hr = titles_[n].params->get_Duration(&duration);
        if (FAILED(hr))
            return durationFailure(n, hr);
        jobs.push_back({titles_[n].internal.get(), duration, MovieVideoPath(temp, n),
                        titles_[n].internal->SourcePath()});
    }
    TitleOutput output;
    output.constantRate = rateControl_ == VOBRIX_RATE_CONSTANT;
    output.wide = DiscIsWide();
    TitleConversions conversions(std::move(jobs), output, titlesAtOnce_);
    StepResult result = conversions.Run(beat, 0.0, 70.0);
    if (!result) {
        const TranscodeFailure& failure = conversions.Failure();
        (void)log_->Write("Transcode Error %zu: %s failed: %s\r\n", conversions.FailedIndex(),
                          failure.call.c_str(), morvane::com::HresultText(failure.status).c_str());
    }
    return result;
}

StepResult CDVDCreater::BuildMenus(ProgressBeat& beat) {
    morvane::com::ComPtr<IVobrixMenuSetInternal> menus;
    if (FAILED(menus_.QueryInterface(IID_IVobrixMenuSetInternal, menus)))
        return errors::Fail("the menus cannot be read");
    const std::string temp = tempFolder_.Utf8();
    MenuBuild build;
    build.isPal = FirstTitleIsPal();
    // The menus take the shape of the titles they belong to.
    build.wide = menus::ReadWideAspect(MovieVideoPath(temp, 0)).value_or(true);
    build.toolFolder = ToolFolder();
    build.beat = &beat;
    build.log = log_.get();
    return menus->BuildMenus(temp, build);
}

StepResult CDVDCreater::CreateDvdStructure(const std::string& folder, ProgressBeat& beat,
                                           std::string& checkLine) {
    DvdStructureJob job;
    job.script.outputFolder = folder;
    job.script.tempFolder = tempFolder_.Utf8();
    job.script.firstPlayKind = firstPlayKind_;
    job.script.firstPlayOperand = firstPlayOperand_;
    job.script.wide = DiscIsWide();
    morvane::com::ComPtr<IVobrixMenuSetInternal> menus;
    if (FAILED(menus_.QueryInterface(IID_IVobrixMenuSetInternal, menus)))
        return errors::Fail("the menus cannot be read");
    for (const PageData& page : menus->Pages()) {
        std::vector<ScriptButton>& buttons = job.script.pages.emplace_back();
        for (const ButtonData& b : page.buttons)
            buttons.push_back({b.cmdType, b.cmdOp1, b.cmdOp2, b.audioTrack, b.spTrack});
    }
    for (const Title& title : titles_) {
        job.script.titles.push_back(title.internal->ScriptData());
        job.totalSizeKB += title.internal->SizeKB();
    }
    job.toolFolder = ToolFolder();
    StepResult authored = morvane::authoring::CreateDvdStructure(job, *log_, beat);
    // A stopped build leaves no disc to check.
    if (!authored || Stopped(authored))
        return authored;
    const auto started = std::chrono::steady_clock::now();
    const DiscCheckResult check = CheckDisc(folder, job.script);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    (void)log_->Write("%s (%.3f s)\r\n", check.line.c_str(), took.count());
    if (!check.ok)
        return errors::Fail(check.line);
    checkLine = check.line;
    return StepEnd::Done;
}

void CDVDCreater::RemoveIntermediateFiles() {
    const std::string temp = tempFolder_.Utf8();
    if (temp.empty())
        return;
    for (size_t n = 0; n < titles_.size(); ++n)
        ::unlink(MovieVideoPath(temp, n).c_str());
    int32_t pages = 0;
    if (menus_ && SUCCEEDED(menus_->get_PagesCount(&pages))) {
        for (int32_t n = 0; n < pages; ++n)
            ::unlink(MenuVideoPath(temp, static_cast<size_t>(n)).c_str());
    }
}

} // namespace morvane::authoring
