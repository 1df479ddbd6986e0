// Which MMC feature of a recorder answers each of the engine's feature codes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace morvane::burnengine {

// The recorder's descriptor of an MMC feature: its data bytes (from byte 4
// on), or nullopt when the recorder does not report the feature.
using MmcFeatureLookup = std::function<std::optional<std::vector<uint8_t>>(unsigned mmcFeature)>;

// Answers IsFeatureSupported for an engine feature code (device.h) from the
// recorder's MMC features:
//   DVD-RAM  - Random Writable (0020h)
//   DVD-RW   - Rigid Restricted Overwrite (002Ch), or DVD-R/-RW Write (002Fh)
//              with its DVD-RW bit
//   DVD+RW   - DVD+RW (002Ah) with its Write bit
//   CD-RW    - CD-RW Media Write Support (0037h), or CD Track at Once (002Dh)
//              with its CD-RW bit
//   BD-RE    - BD Write (0041h)
//   underrun protection - the BUF bit of CD Track at Once or DVD-R/-RW Write
// Unknown codes are not supported.
[[nodiscard]] bool EngineFeatureSupported(int engineFeature, const MmcFeatureLookup& lookup);

} // namespace morvane::burnengine
