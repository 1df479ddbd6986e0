/*
 * LoadPresets walks the profile elements in order. ReadPreset copies each profile's values into a
 * TPreset and checks FitToDisc and Aspect, then PresetFault checks the DVD rules. The first fault
 * stops the walk with a FILE:LINE error, and FaultLine places it on the element named at the start
 * of the fault text. Items read before the fault are still assigned, and an out-of-range index
 * selects the first item.
 */
#include "converter/load_presets.h"

#include <utility>
#include <vector>

#include "converter/profile_binding.h"

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

namespace {

// Widescreen is bit 30 of FrameWidth; the width proper is what remains with that bit cleared.
constexpr int32_t kWidescreenFlag = 1 << 30;
constexpr int32_t kMinVideoBitrate = 300000;
constexpr int32_t kMaxVideoBitrate = 9800000;
constexpr int32_t kMinAudioBitrate = 64000;
constexpr int32_t kMaxAudioBitrate = 448000;
constexpr int64_t kMaxTotalBitrate = 9800000;
constexpr int32_t kSampleRate = 48000;
constexpr int32_t kMinFitToDiscMB = 1;
constexpr int32_t kMaxFitToDiscMB = 20000;

TPreset ReadPreset(const TXMLProfileType& profile) {
    TPreset preset;
    preset.frameWidth = profile.FrameWidth();
    preset.frameHeight = profile.FrameHeight();
    preset.frameRate = FrameRateFromProfile(profile.FrameRate());
    preset.videoBitrate = profile.VideoBitrate();
    preset.audioBitrate = profile.AudioFormat();
    preset.audioChannels = profile.AudioChannels();
    preset.audioSampleRate = profile.AudioFrequency();
    // An absent FitToDisc leaves the preset's own default untouched.
    if (std::optional<int32_t> fit = profile.FitToDisc()) {
        if (*fit < kMinFitToDiscMB || *fit > kMaxFitToDiscMB)
            throw ProfileValueError("the element \"FitToDisc\" " + std::to_string(*fit) +
                                        " is outside " + std::to_string(kMinFitToDiscMB) + " to " +
                                        std::to_string(kMaxFitToDiscMB) + " megabytes",
                                    xml::Line(xml::FindChild(profile.Node(), "FitToDisc")));
        preset.fitToDiscMB = *fit;
    }
    const std::string aspect = profile.Aspect();
    if (aspect == "4:3")
        preset.aspect = PresetAspect::FourThree;
    else if (aspect == "16:9")
        preset.aspect = PresetAspect::Wide;
    else if (aspect.empty() || aspect == "auto")
        preset.aspect = (preset.frameWidth & kWidescreenFlag) != 0 && preset.frameWidth > 0
                            ? PresetAspect::Wide
                            : PresetAspect::Automatic;
    else
        throw ProfileValueError("the element \"Aspect\" reads \"" + aspect +
                                    "\"; it is 4:3, 16:9 or auto",
                                xml::Line(xml::FindChild(profile.Node(), "Aspect")));
    return preset;
}

// The line of the element that holds the faulty value (the profile's own
// line when the element cannot be named).
int FaultLine(const TXMLProfileType& profile, const std::string& fault) {
    for (const char* element : {"FrameWidth", "FrameHeight", "FrameRate", "VideoBitrate",
                                "AudioFormat", "AudioChannels", "AudioFrequency"}) {
        // rfind at position 0 is a prefix test. Fault texts begin with the element they blame, so
        // "FrameHeight and FrameWidth..." lands on FrameHeight and "AudioFormat (the audio
        // bitrate)..." on AudioFormat.
        if (fault.rfind(element, 0) == 0) {
            if (xmlNodePtr node = xml::FindChild(profile.Node(), element))
                return xml::Line(node);
        }
    }
    return xml::Line(profile.Node());
}

} // namespace

std::optional<std::string> PresetFault(const TPreset& p) {
    // The comparison is exact: only a rate equal to 25.0 or to the double 29.97 passes.
    const bool pal = p.frameRate == 25.0;
    if (!pal && p.frameRate != 29.97)
        return "FrameRate gives " + std::to_string(p.frameRate) +
               " frames per second; a DVD plays 25 (PAL) or 29.97 (NTSC, written 2997)";
    const bool widescreen = p.frameWidth > 0 && (p.frameWidth & kWidescreenFlag) != 0;
    // Example: a 720-wide widescreen frame reads 1073742544 in the profile; clearing bit 30 gives
    // width 720.
    const int32_t width = widescreen ? p.frameWidth & ~kWidescreenFlag : p.frameWidth;
    const int32_t full = pal ? 576 : 480;
    const int32_t half = pal ? 288 : 240;
    const bool fullHeight = p.frameHeight == full;
    // A full height takes 720, 704 or 352 wide, a half height 352 only. At PAL, 352x288 passes and
    // 720x288 does not.
    const bool sizeOk = (fullHeight && (width == 720 || width == 704 || width == 352)) ||
                        (p.frameHeight == half && width == 352);
    if (!sizeOk)
        return std::string(p.frameHeight == full || p.frameHeight == half
                               ? "FrameWidth and FrameHeight"
                               : "FrameHeight and FrameWidth") +
               " give " + std::to_string(width) + "x" + std::to_string(p.frameHeight) + "; a " +
               (pal ? "PAL" : "NTSC") + " DVD frame is 720x" + std::to_string(full) + ", 704x" +
               std::to_string(full) + ", 352x" + std::to_string(full) + " or 352x" +
               std::to_string(half);
    // Reached only with a valid size, so the width here is 720, 704 or 352.
    if (widescreen && p.aspect == PresetAspect::FourThree)
        return std::string("FrameWidth asks for a widescreen picture and Aspect for 4:3");
    if (widescreen && width == 352)
        return std::string("FrameWidth asks for a widescreen picture at 352 pixels; a DVD has "
                           "widescreen pictures at 720 or 704 only");
    if (p.videoBitrate < kMinVideoBitrate || p.videoBitrate > kMaxVideoBitrate)
        return "VideoBitrate " + std::to_string(p.videoBitrate) +
               " is outside 300000 to 9800000 bits per second";
    if (p.audioBitrate < kMinAudioBitrate || p.audioBitrate > kMaxAudioBitrate)
        return "AudioFormat (the audio bitrate) " + std::to_string(p.audioBitrate) +
               " is outside 64000 to 448000 bits per second";
    // The sum is taken in 64 bits so two large values cannot overflow int32. For example,
    // 9,500,000 video plus 448,000 audio totals 9,948,000 and is refused, though each passes
    // alone.
    if (int64_t{p.videoBitrate} + p.audioBitrate > kMaxTotalBitrate)
        return "VideoBitrate and AudioFormat together (" +
               std::to_string(int64_t{p.videoBitrate} + p.audioBitrate) +
               " bits per second) exceed the 9800000 a DVD plays";
    if (p.audioChannels < 1 || p.audioChannels > 6)
        return "AudioChannels " + std::to_string(p.audioChannels) + " is outside 1 to 6";
    // Only exactly 48000 passes; 44100 is refused.
    if (p.audioSampleRate != kSampleRate)
        return "AudioFrequency " + std::to_string(p.audioSampleRate) +
               " Hz is not the 48000 Hz of DVD audio";
    return std::nullopt;
}

PresetLoadResult LoadPresets(PresetList& list, const XmlDocument& document, const std::string& name,
                             int index) {
    PresetLoadResult result;
    std::vector<PresetList::Item> items;
    try {
        const std::vector<TXMLProfileType> profiles = GetProfileSet(document).Items();
        items.reserve(profiles.size());
        for (size_t i = 0; i < profiles.size(); ++i) {
            const TXMLProfileType& profile = profiles[i];
            // The error carries the profile's 1-based position and its name, so the file and line
            // are followed by text such as profile 3 ("name"): and the fault.
            auto fail = [&](int line, const std::string& what) {
                result = {false, XmlError{name, line,
                                          "profile " + std::to_string(i + 1) + " (\"" +
                                              profile.Name() + "\"): " + what}
                                     .Describe()};
            };
            try {
                TPreset preset = ReadPreset(profile);
                if (std::optional<std::string> fault = PresetFault(preset)) {
                    fail(FaultLine(profile, *fault), *fault);
                    break;
                }
                items.push_back({profile.Name(), preset});
            } catch (const ProfileValueError& e) {
                fail(e.Line(), e.what());
                break;
            }
        }
    } catch (const ProfileValueError& e) {
        // A ProfileValueError raised while getting the profile set itself, outside any one
        // profile, is reported with the line it carries.
        result = {false, XmlError{name, e.Line(), e.what()}.Describe()};
    }
    const int count = static_cast<int>(items.size());
    // Example: with 3 items, an index of 5 or -1 selects 0; with no items, 0 is passed for an
    // empty list.
    list.Assign(std::move(items), index < 0 || index >= count ? 0 : index);
    return result;
}

PresetLoadResult LoadPresets(PresetList& list, const std::string& path, int index) {
    XmlError xmlError;
    std::optional<XmlDocument> document = XmlDocument::Load(path, &xmlError, kMaxPresetFileBytes);
    if (!document) {
        // A file that fails to load empties the list and selects nothing (-1) rather than keeping
        // the old presets.
        list.Assign({}, -1);
        return {false, xmlError.Describe()};
    }
    return LoadPresets(list, *document, path, index);
}

} // namespace morvane::converter
