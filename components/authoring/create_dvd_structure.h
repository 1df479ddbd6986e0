// The last step of a build: writes the authoring script into the temporary
// folder, runs dvdauthor on it while reporting progress from 70 to 100, and
// deletes the script again.
#pragma once

#include <cstdint>
#include <string>

#include "components/authoring/authoring_script.h"
#include "components/authoring/progress_beat.h"
#include "components/authoring/step_result.h"

namespace morvane::authoring {

class DiagnosticLog;

struct DvdStructureJob {
    ScriptProject script;    // output folder, temporary folder, menus, titles
    int64_t totalSizeKB = 0; // sum of the titles' transcoded sizes
    std::string toolFolder;  // where dvdauthor is looked for before PATH
};

// Done, or Stopped when a receiver of the progress asked to stop. Fails when
// dvdauthor reported "ERR:", could not be started, ended abnormally (killed,
// crashed, non-zero exit) without being stopped, or the script could not be
// written; the failure says why in words for the user ("no space left on
// device while writing VTS_01_1.VOB", or dvdauthor's own error line).
// When the step does not fail the log is rolled back to where it stood before
// the run, so the tool's output is kept only when the step failed. The script
// file is gone afterwards whatever the result.
//
// Paths the script cannot carry (not UTF-8, control characters) reach
// dvdauthor under names of our own in the temporary folder (tool_names.h).
StepResult CreateDvdStructure(const DvdStructureJob& job, DiagnosticLog& log, ProgressBeat& beat);

} // namespace morvane::authoring
