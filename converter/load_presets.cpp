#include "converter/load_presets.h"

#include "converter/profile_binding.h"
#include "shell/xml_document.h"

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

namespace {

TPreset ReadPreset(const TXMLProfileType& profile) {
    TPreset preset;
    preset.frameWidth = profile.FrameWidth();
    preset.frameHeight = profile.FrameHeight();
    preset.frameRate = FrameRateFromProfile(profile.FrameRate());
    preset.videoBitrate = profile.VideoBitrate();
    preset.audioBitrate = profile.AudioFormat();
    preset.audioChannels = profile.AudioChannels();
    preset.audioSampleRate = profile.AudioFrequency();
    return preset;
}

} // namespace

PresetLoadResult LoadPresets(PresetList& list, const std::string& path, int index) {
    list.Clear();
    PresetLoadResult result;

    XmlError xmlError;
    std::optional<XmlDocument> document = XmlDocument::Load(path, &xmlError);
    if (!document) {
        result = {false, xmlError.Describe()};
    } else {
        try {
            TXMLProfileSetType profiles = GetProfileSet(*document);
            const int count = profiles.Count();
            for (int i = 0; i < count; ++i) {
                TXMLProfileType profile = profiles.Item(i);
                try {
                    list.Append(profile.Name(), ReadPreset(profile));
                } catch (const ProfileValueError& e) {
                    XmlError where{path, e.Line(),
                                   "profile " + std::to_string(i + 1) + " (\"" + profile.Name() +
                                       "\"): " + e.what()};
                    result = {false, where.Describe()};
                    break;
                }
            }
        } catch (const ProfileValueError& e) {
            result = {false, XmlError{path, e.Line(), e.what()}.Describe()};
        }
    }

    list.Select(index < 0 || index >= list.Count() ? 0 : index);
    return result;
}

} // namespace morvane::converter
