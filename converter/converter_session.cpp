#include "converter/converter_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "converter/duration_text.h"
#include "converter/size_estimate.h"
#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "shell/opendocument.h"

namespace morvane::converter {

namespace {

using morvane::com::Bstr;

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string Describe(HRESULT hr) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(hr));
    const char* name = morvane::com::HresultName(hr);
    return name && *name ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

} // namespace

ConverterSession::ConverterSession() = default;
ConverterSession::~ConverterSession() = default;

IDVDCreater* ConverterSession::Project() {
    if (!project_) {
        HRESULT hr = morvane::com::CreateInstance(CLSID_CDVDCreater, project_);
        if (FAILED(hr) || !project_)
            throw ComponentError("the DVD authoring component (libvobrix.so) cannot be created: " +
                                 Describe(hr));
    }
    return project_.get();
}

IVideoConverter* ConverterSession::VideoConverter() {
    if (!videoConverter_) {
        HRESULT hr = morvane::com::CreateInstance(CLSID_CVideoConverter, videoConverter_);
        if (FAILED(hr) || !videoConverter_)
            throw ComponentError("the video converter component (libpellimore.so) cannot be "
                                 "created: " +
                                 Describe(hr));
    }
    return videoConverter_.get();
}

bool ConverterSession::CheckInputFile(const std::string& path, ConverterUser& user,
                                      std::string* key) {
    auto refuse = [&](MessageKind kind, const char* which, bool withPath) {
        Message message = MainMessage(kind, which);
        message.file = path;
        if (withPath)
            message.text = path + "\n\n" + message.text;
        user.ShowMessage(message);
        if (key)
            *key = which;
        return false;
    };

    const std::string extension = LowerExtension(path);
    if (extension == ".ifo" || extension == ".vob" || extension == ".bup")
        return refuse(MessageKind::Information, "IDS_8", true);

    IVideoConverter* converter = VideoConverter();
    Bstr name(path);
    if (converter->Open(name.get()) != S_OK)
        return refuse(MessageKind::Error, "IDS_7", false);

    double duration = 0.0;
    if (FAILED(converter->get_Duration(&duration)))
        return refuse(MessageKind::Error, "IDS_7", false);
    // Zero is no playing time; so is a negative or undefined length.
    if (duration == 0.0 || !(duration > 0.0))
        return refuse(MessageKind::Information, "IDS_8", true);
    return true;
}

AddFilesResult ConverterSession::AddFiles(const std::vector<std::string>& paths,
                                          ConverterUser& user) {
    AddFilesResult result;
    for (const std::string& path : paths) {
        user.ProcessPendingMessages();
        std::string key;
        if (!CheckInputFile(path, user, &key)) {
            result.refused.push_back({path, key, S_OK});
            continue;
        }
        Bstr name(path);
        HRESULT hr = Project()->MovieAdd(name.get());
        if (hr != S_OK) {
            result.refused.push_back({path, {}, hr});
            continue;
        }
        double duration = 0.0;
        if (FAILED(VideoConverter()->get_Duration(&duration)))
            duration = 0.0;
        titles_.AppendRow(path, WholeSeconds(duration));
        ++result.added;
        ApplyPreset();
    }
    if (!result.refused.empty() && user.Ask(RefusedFilesQuestion()))
        morvane::shell::OpenLink("Converter");
    return result;
}

bool ConverterSession::ApplyPreset() {
    const TPreset* preset = presets_.Selected();
    if (!preset)
        return false;
    IDVDCreater* project = Project();
    project->SetVideoFormat(preset->videoBitrate, preset->frameWidth, preset->frameHeight,
                            preset->frameRate);
    project->SetAudioFormat(1, preset->audioBitrate, preset->audioSampleRate,
                            preset->audioChannels);
    return true;
}

SizeEstimate ConverterSession::Estimate(char decimalSeparator) {
    int32_t kb = 0;
    HRESULT hr = Project()->GetEstimationSizeKB(&kb);
    if (FAILED(hr))
        throw ComponentError("the size estimate failed: " + Describe(hr));
    return {kb, SizeBarWidth(kb), SizeText(kb, decimalSeparator)};
}

void ConverterSession::Remove() {
    titles_.Remove();
    ApplyPreset();
}

void ConverterSession::RemoveAll() {
    titles_.RemoveAll();
    ApplyPreset();
}

void ConverterSession::MovieRemoveAt(int32_t index) {
    Project()->MovieRemoveAt(index);
}

void ConverterSession::MovieMove(int32_t curIndex, int32_t newIndex) {
    Project()->MovieMove(curIndex, newIndex);
}

} // namespace morvane::converter
