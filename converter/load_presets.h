// Reading the presets file into a PresetList.
//
// The list is refilled from the file's "Profile" elements in order, then the
// item at `index` is selected; an index outside the list selects the first
// item (nothing when the list is empty). A file that cannot be read, is
// larger than kMaxPresetFileBytes, is not well-formed (a document type
// declaration counts as not well-formed: no entity is ever expanded), or
// holds a profile with a missing, non-numeric or out-of-range value gives an
// error naming the file, the line and what is wrong; the presets read before
// the faulty profile stay in the list and the selection rule still applies
// to them. Loading takes time in proportion to the file's size.
//
// The values a preset may hold (what a DVD-Video player plays and the video
// converter writes as asked):
// - frame size: 720x480, 704x480, 352x480, 352x240 at 29.97 frames per
//   second (FrameRate 2997); 720x576, 704x576, 352x576, 352x288 at 25; the
//   width may carry the widescreen flag (1 << 30) at 720 and 704 only;
// - video bitrate: 300,000 to 9,800,000 bits per second;
// - audio bitrate ("AudioFormat"): 64,000 to 448,000 bits per second, with
//   video and audio together at most 9,800,000;
// - audio channels: 1 to 6; audio frequency: 48,000 Hz.
//
// Two optional elements may follow the others in a profile (files without
// them load as before):
// - "FitToDisc": the capacity of the disc to fill, in megabytes (millions
//   of bytes, 1 to 20,000): 4700 for a single-layer DVD, 8543 for a
//   dual-layer one. The video bitrate is then fitted to the titles' total
//   length (disc_fit.h) and held constant; "VideoBitrate" is the most it
//   may be.
// - "Aspect": "4:3", "16:9" or "auto" (the default): the picture shape of
//   the disc; automatic gives 4:3 when the picture of every title is 4:3
//   or narrower, else 16:9. A FrameWidth with the widescreen flag means 16:9.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "converter/preset.h"
#include "converter/preset_list.h"
#include "shell/xml_document.h"

namespace morvane::converter {

// The name of the presets file inside the profiles folder.
inline constexpr const char* kPresetFileName = "DVDProfile.xml";

// The largest presets file read: a real one is a few kilobytes; this holds
// some four thousand presets.
inline constexpr size_t kMaxPresetFileBytes = 1u << 20;

struct PresetLoadResult {
    bool ok = true;
    std::string error; // "FILE:LINE: what is wrong" when !ok
};

[[nodiscard]] PresetLoadResult LoadPresets(PresetList& list, const std::string& path, int index);

// The same from a document already parsed; `name` stands for the file in
// error texts.
[[nodiscard]] PresetLoadResult LoadPresets(PresetList& list, const shell::XmlDocument& document,
                                           const std::string& name, int index);

// Why a preset cannot be used on a DVD, or nullopt when it can.
[[nodiscard]] std::optional<std::string> PresetFault(const TPreset& preset);

} // namespace morvane::converter
