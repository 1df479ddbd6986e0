// The build of a DVD-Video folder from a project. Prepares the output
// folders, transcodes every title (progress 0 to 70, shared by duration),
// makes the menu videos of the pages, writes and runs the authoring script
// (70 to 100), removes the intermediate files and reports 100. While a step
// waits, the current value is reported again every 50 ms.
//
// A build that fails or is stopped takes away what it wrote into VIDEO_TS
// (and only that), and a failure says its cause in words for the user.
//
// The finished folder is played through libdvdnav before the build counts as
// done (disc_check.h): a disc whose navigation does not lead where the
// project says fails the build with the fault found. The check's line goes
// into the log and is kept for the caller to show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/authoring/authoring_script.h"
#include "components/authoring/internal.h"
#include "components/authoring/progress_beat.h"
#include "components/authoring/step_result.h"
#include "components/authoring/title_internal.h"
#include "platform/errors/result.h"

namespace morvane::authoring {

class DiagnosticLog;

// One title as the build reads it.
struct TitleSnapshot {
    std::string source;      // the video (bytes)
    double duration = 0.0;   // seconds; 0 or less when unknown
    std::string lengthError; // why the length could not be told; empty when it could
    bool isPal = false;
};

// What a build reads of the project, copied when it starts, so that nothing
// a receiver of the progress changes meanwhile reaches the disc halfway.
struct ProjectSnapshot {
    std::vector<TitleSnapshot> titles;
    std::vector<PageData> pages; // the menu pages with their buttons, in order
    TitleOutput output;          // the disc's picture shape and rate control
    int titlesAtOnce = 0;        // 0 decides by the cores' use, 1 or 2 fixes it
    int32_t firstPlayKind = kFirstPlayNone;
    int32_t firstPlayOperand = 0;
    std::string tempFolder;   // where the intermediate files go; empty when none was set
    std::string outputFolder; // gets VIDEO_TS and AUDIO_TS
    std::string toolFolder;   // where dvdauthor and spumux are looked for before PATH
};

// Fails, saying which title and why, when the video of a title lies in the
// output folder's VIDEO_TS or AUDIO_TS (which the build empties) or in the
// temporary folder (where it writes its intermediate files). Links and
// dot-dots are resolved first.
errors::Status SourcesOutsideTheBuild(const ProjectSnapshot& project);

class BuildPipeline {
public:
    // `titles` are the titles' own objects, one per title of the snapshot
    // and in its order: they convert their videos and afterwards know the
    // chapters and size of the result. Neither they nor `log` are owned;
    // both outlive the pipeline.
    BuildPipeline(ProjectSnapshot project, std::vector<IVobrixTitleInternal*> titles,
                  DiagnosticLog& log);

    // Runs every step, telling `fire` the progress. Done, or Stopped when a
    // receiver asked to stop (the build then leaves no disc); fails at the
    // first step that fails, with its cause.
    StepResult Run(const ProgressFire& fire);

    // The disc check's line after a build that was checked; empty otherwise.
    const std::string& CheckLine() const { return checkLine_; }

private:
    StepResult TranscodeTitles(ProgressBeat& beat);
    StepResult BuildMenus(ProgressBeat& beat);
    StepResult CreateDvdStructure(ProgressBeat& beat);
    void RemoveIntermediateFiles();

    ProjectSnapshot project_;
    std::vector<IVobrixTitleInternal*> titles_;
    DiagnosticLog& log_;
    std::string checkLine_;
};

} // namespace morvane::authoring
