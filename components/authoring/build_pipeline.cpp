/*
 * Runs a DVD build in order: it checks that no source video lies where the build empties or
 * writes, prepares the output folders, converts the titles, encodes the menus, authors the disc
 * structure and checks the result. One ProgressBeat carries progress through all the steps, and
 * each step returns a StepResult that is a failure, a stop or done. A failure, a stop before
 * authoring or any exception removes the intermediate files and the build output through the same
 * abandon action; a completed run removes only the intermediate files. checkLine_ is cleared at
 * each start and set only when the disc check passes.
 */
#include "components/authoring/build_pipeline.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "components/authoring/create_dvd_structure.h"
#include "components/authoring/diagnostic_log.h"
#include "components/authoring/disc_check.h"
#include "components/authoring/menus/menu_video_encoder.h"
#include "components/authoring/menus/subpicture_step.h"
#include "components/authoring/output_folders.h"
#include "components/authoring/title_conversions.h"
#include "platform/com/hresult.h"
#include "platform/paths/paths.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {
namespace {

using morvane::unicode::DisplayUtf8;

// Runs `action` when the scope is left by an exception.
class OnUnwind {
public:
    explicit OnUnwind(std::function<void()> action) : action_(std::move(action)) {}
    OnUnwind(const OnUnwind&) = delete;
    OnUnwind& operator=(const OnUnwind&) = delete;
    ~OnUnwind() {
        // Compares with the count taken at construction, so the action runs only while a new
        // exception unwinds this scope. It does not run on a normal exit, nor for an exception
        // already in flight when the guard was made.
        if (std::uncaught_exceptions() <= exceptions_)
            return;
        // A destructor that throws during unwinding calls std::terminate, so failures of the
        // clean-up are swallowed.
        try {
            action_();
        } catch (...) {
            // Nothing more can be taken back.
        }
    }

private:
    std::function<void()> action_;
    int exceptions_ = std::uncaught_exceptions();
};

} // namespace

errors::Status SourcesOutsideTheBuild(const ProjectSnapshot& project) {
    struct Area {
        std::filesystem::path resolved;
        std::string shown;
        const char* why;
    };
    const std::string& folder = project.outputFolder;
    const std::string& temp = project.tempFolder;
    // Each area keeps the resolved path for comparing and the path as given for the message.
    const Area areas[] = {
        {paths::Resolved(folder + "/VIDEO_TS"), folder + "/VIDEO_TS", "which the build empties"},
        {paths::Resolved(folder + "/AUDIO_TS"), folder + "/AUDIO_TS", "which the build empties"},
        {paths::Resolved(temp), temp, "where the build writes its intermediate files"},
    };
    for (size_t n = 0; n < project.titles.size(); ++n) {
        const std::string& source = project.titles[n].source;
        // A title with an empty source has nothing on disk to compare and is skipped.
        if (source.empty())
            continue;
        const std::filesystem::path resolved = paths::Resolved(source);
        for (const Area& area : areas) {
            if (!paths::StrictlyInside(resolved, area.resolved))
                continue;
            // Reports the first collision, titles in order and areas in the listed order, counting
            // titles from 1. For example, title index 0 inside the temporary folder reads "the
            // video of title 1 (...) lies in <temp>, where the build writes its intermediate
            // files".
            return errors::Fail("the video of title " + std::to_string(n + 1) + " (" +
                                DisplayUtf8(source) + ") lies in " + DisplayUtf8(area.shown) +
                                ", " + area.why);
        }
    }
    return {};
}

BuildPipeline::BuildPipeline(ProjectSnapshot project, std::vector<IVobrixTitleInternal*> titles,
                             DiagnosticLog& log)
    : project_(std::move(project)), titles_(std::move(titles)), log_(log) {}

StepResult BuildPipeline::Run(const ProgressFire& fire) {
    // Cleared first so that a failed or stopped run leaves no line from an earlier build.
    checkLine_.clear();
    if (project_.tempFolder.empty()) {
        (void)log_.Write("No temporary folder set\r\n");
        return errors::Fail("no temporary folder was set");
    }
    const std::string& folder = project_.outputFolder;
    // An empty name would put the folders at the root of the file system.
    if (folder.empty()) {
        (void)log_.Write("CreateFolder FALSE. %s\r\n", folder.c_str());
        return errors::Fail("no output folder was given");
    }
    DiscFolders disc;
    // Whatever ends the build early takes back what it wrote, an unexpected
    // error included.
    auto abandon = [&] {
        RemoveIntermediateFiles();
        disc.RemoveBuildOutput();
    };
    // Declared after disc, so it is destroyed first and the lambda's reference to disc is still
    // alive when the guard runs during unwinding.
    OnUnwind onUnwind(abandon);
    // A refusal returns before Prepare runs.
    if (errors::Status outside = SourcesOutsideTheBuild(project_); !outside) {
        (void)log_.Write("Save refused: %s\r\n", outside.Message().c_str());
        return outside.Error();
    }
    if (errors::Status prepared = disc.Prepare(folder); !prepared) {
        (void)log_.Write("CreateFolder FALSE. %s\r\n", folder.c_str());
        return prepared.Error();
    }

    ProgressBeat beat(fire);
    const StepResult transcoded = TranscodeTitles(beat);
    // A failed and a stopped conversion end the build the same way; the result is returned as it
    // is, so the caller sees which one it was.
    if (!transcoded || Stopped(transcoded)) {
        abandon();
        return transcoded;
    }
    const StepResult menus = BuildMenus(beat);
    if (!menus || Stopped(menus)) {
        // Only a failure is logged; a stop returns quietly after the same clean-up.
        if (!menus)
            (void)log_.Write("Save Menu Error\r\n");
        abandon();
        return menus;
    }
    const StepResult authored = CreateDvdStructure(beat);
    if (!authored) {
        (void)log_.Write("Create DVD Structure Error\r\n");
        abandon();
        return authored;
    }
    // A stop during authoring ends the build as a finished one, but leaves
    // no half-written disc behind.
    if (Stopped(authored))
        disc.RemoveBuildOutput();
    (void)beat.Beat();
    // Intermediate files go both on a completed run and on a stop during authoring; the disc
    // output stays only when authoring finished without a stop.
    RemoveIntermediateFiles();
    (void)beat.Report(100);
    (void)log_.Write("Out Save = S_OK\r\n");
    // Returns authored, so a stop during authoring still reaches the caller as a stop even though
    // progress was reported as 100.
    return authored;
}

StepResult BuildPipeline::TranscodeTitles(ProgressBeat& beat) {
    const std::string& temp = project_.tempFolder;
    std::vector<TitleJob> jobs;
    jobs.reserve(project_.titles.size());
    for (size_t n = 0; n < project_.titles.size(); ++n) {
        const TitleSnapshot& title = project_.titles[n];
        // A title whose length could not be read fails the build before any conversion starts, and
        // the log names it by its zero-based index.
        if (!title.lengthError.empty()) {
            (void)log_.Write("Transcode Error %zu: %s\r\n", n, title.lengthError.c_str());
            return errors::Fail(title.lengthError);
        }
        // titles_ is indexed by the same position as the snapshot's titles; at() throws when it
        // holds fewer, and the guard in Run then removes what was written.
        jobs.push_back({titles_.at(n), title.duration, MovieVideoPath(temp, n), title.source});
    }
    TitleConversions conversions(std::move(jobs), project_.output, project_.titlesAtOnce);
    // The conversions' progress is mapped onto the 0 to 70 part of the bar.
    StepResult result = conversions.Run(beat, 0.0, 70.0);
    if (!result) {
        const TranscodeFailure& failure = conversions.Failure();
        (void)log_.Write("Transcode Error %zu: %s failed: %s\r\n", conversions.FailedIndex(),
                         failure.call.c_str(), morvane::com::HresultText(failure.status).c_str());
    }
    return result;
}

StepResult BuildPipeline::BuildMenus(ProgressBeat& beat) {
    const std::string& temp = project_.tempFolder;
    menus::MenuRun run;
    // The disc's standard is the first title's, and the menus take the shape
    // of the titles they belong to.
    run.format.isPal = !project_.titles.empty() && project_.titles.front().isPal;
    // The menus follow the aspect read from the first title's converted movie, which exists by now
    // because menus come after the conversions; when nothing can be read, widescreen is assumed.
    run.format.wide = menus::ReadWideAspect(MovieVideoPath(temp, 0)).value_or(true);
    run.toolFolder = project_.toolFolder;
    run.beat = &beat;
    run.log = &log_;
    // Each MenuResult becomes a StepResult; only Failed falls out of the switch, to carry the menu
    // builder's error text.
    switch (menus::BuildMenuVideos(project_.pages, temp, run)) {
    case menus::MenuResult::Done:
        return StepEnd::Done;
    case menus::MenuResult::Cancelled:
        return StepEnd::Stopped;
    case menus::MenuResult::Failed:
        break;
    }
    return errors::Fail(run.error);
}

StepResult BuildPipeline::CreateDvdStructure(ProgressBeat& beat) {
    DvdStructureJob job;
    job.script.outputFolder = project_.outputFolder;
    job.script.tempFolder = project_.tempFolder;
    job.script.firstPlayKind = project_.firstPlayKind;
    job.script.firstPlayOperand = project_.firstPlayOperand;
    job.script.wide = project_.output.wide;
    for (const PageData& page : project_.pages) {
        // One script page per project page, in the same order, so page N's buttons stay with
        // menu_N.mpg.
        std::vector<ScriptButton>& buttons = job.script.pages.emplace_back();
        for (const ButtonData& b : page.buttons)
            buttons.push_back({b.cmdType, b.cmdOp1, b.cmdOp2, b.audioTrack, b.spTrack});
    }
    // Read after the conversions: a title without chapters has one by now,
    // and its size is that of its movie file.
    for (IVobrixTitleInternal* title : titles_) {
        job.script.titles.push_back(title->ScriptData());
        job.totalSizeKB += title->SizeKB();
    }
    job.toolFolder = project_.toolFolder;
    // Qualified to call the free authoring function rather than this member of the same name.
    StepResult authored = morvane::authoring::CreateDvdStructure(job, log_, beat);
    // A stopped build leaves no disc to check.
    if (!authored || Stopped(authored))
        return authored;
    // The check is timed, and its line is logged with the seconds it took, for example "... (0.125
    // s)".
    const auto started = std::chrono::steady_clock::now();
    const DiscCheckResult check = CheckDisc(project_.outputFolder, job.script);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    (void)log_.Write("%s (%.3f s)\r\n", check.line.c_str(), took.count());
    // A failed check makes the whole build a failure, and Run then removes the output.
    if (!check.ok)
        return errors::Fail(check.line);
    checkLine_ = check.line;
    return StepEnd::Done;
}

void BuildPipeline::RemoveIntermediateFiles() {
    const std::string& temp = project_.tempFolder;
    if (temp.empty())
        return;
    // Deletes by the names the steps use, whether or not each file was made; a failing unlink, as
    // for a missing file, is ignored.
    for (size_t n = 0; n < project_.titles.size(); ++n)
        ::unlink(MovieVideoPath(temp, n).c_str());
    for (size_t n = 0; n < project_.pages.size(); ++n)
        ::unlink(MenuVideoPath(temp, n).c_str());
}

} // namespace morvane::authoring
