// The last step of a build: writes the authoring script into the temporary
// folder, runs dvdauthor on it while reporting progress from 70 to 100, and
// deletes the script again.
#pragma once

#include <cstdint>
#include <string>

#include "components/authoring/authoring_script.h"
#include "components/authoring/progress_beat.h"

namespace morvane::authoring {

class DiagnosticLog;

struct DvdStructureJob {
    ScriptProject script;    // output folder, temporary folder, menus, titles
    int64_t totalSizeKB = 0; // sum of the titles' transcoded sizes
    std::string toolFolder;  // where dvdauthor is looked for before PATH
};

// 0 on success (a cancel included), 1 on failure: dvdauthor reported "ERR:",
// could not be started, ended abnormally (killed, crashed, non-zero exit)
// without being stopped by a cancel, or the script could not be written.
// On failure `error` says why in words for the user ("no space left on
// device while writing VTS_01_1.VOB", or dvdauthor's own error line).
// On success the log is rolled back to where it stood before the run, so the
// tool's output is kept only when the step failed. The script file is gone
// afterwards whatever the result.
//
// Paths the script cannot carry (not UTF-8, control characters) reach
// dvdauthor under names of our own in the temporary folder (tool_names.h).
int32_t CreateDvdStructure(const DvdStructureJob& job, DiagnosticLog& log, ProgressBeat& beat,
                           std::string& error);

} // namespace morvane::authoring
