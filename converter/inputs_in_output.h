// Inputs that a run into an output folder would destroy before reading
// them: files inside the folders the build clears or writes (VIDEO_TS,
// AUDIO_TS and Temp_DoNotDelete of the output folder), and, when the
// intermediate files go into the output folder itself, files there with
// the names the build gives its intermediate files. Paths are compared
// after resolving links, so a link from elsewhere into those folders counts
// as inside.
#pragma once

#include <string>
#include <vector>

namespace morvane::converter {

// The inputs among `inputs` that lie in harm's way, in their order.
std::vector<std::string> InputsInsideOutput(const std::vector<std::string>& inputs,
                                            const std::string& outputFolder);

} // namespace morvane::converter
