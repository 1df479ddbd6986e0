#include "converter/converter_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "converter/duration_text.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "platform/com/bstr.h"
#include "platform/com/error_description.h"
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
                                      std::optional<shell::TextId>* reason) {
    auto refuse = [&](shell::MessageKind kind, const shell::TextId& which, bool withPath) {
        shell::Message message = texts::Make(kind, which);
        message.file = path;
        if (withPath)
            message.text = path + "\n\n" + message.text;
        user.ShowMessage(message);
        if (reason)
            *reason = which;
        return false;
    };

    // What is not a file at all is said so, not blamed on its format.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return refuse(shell::MessageKind::Error, texts::kInputMissing, true);
    if (status.type() == std::filesystem::file_type::directory)
        return refuse(shell::MessageKind::Error, texts::kInputIsFolder, true);

    const std::string extension = LowerExtension(path);
    if (extension == ".ifo" || extension == ".vob" || extension == ".bup")
        return refuse(shell::MessageKind::Information, texts::kNotATitle, true);

    IVideoConverter* converter = VideoConverter();
    Bstr name(path);
    if (converter->Open(name.get()) != S_OK)
        return refuse(shell::MessageKind::Error, texts::kCannotOpenFile, false);

    double duration = 0.0;
    if (FAILED(converter->get_Duration(&duration)))
        return refuse(shell::MessageKind::Error, texts::kCannotOpenFile, false);
    // Zero is no playing time; so is a negative or undefined length.
    if (duration == 0.0 || !(duration > 0.0))
        return refuse(shell::MessageKind::Information, texts::kNotATitle, true);
    return true;
}

AddFilesResult ConverterSession::AddFiles(const std::vector<std::string>& paths,
                                          ConverterUser& user) {
    AddFilesResult result;
    for (const std::string& path : paths) {
        user.ProcessPendingMessages();
        if (titles_.Count() >= kMaxTitles) {
            shell::Message message = texts::Make(shell::MessageKind::Error, texts::kTooManyTitles);
            message.text = path + "\n\n" + texts::Fill(message.text, {std::to_string(kMaxTitles)});
            message.file = path;
            user.ShowMessage(message);
            result.refused.push_back({path, texts::kTooManyTitles, S_OK, {}});
            continue;
        }
        std::optional<shell::TextId> reason;
        if (!CheckInputFile(path, user, &reason)) {
            result.refused.push_back({path, reason, S_OK, {}});
            continue;
        }
        Bstr name(path);
        morvane::com::TakeErrorDescription(); // nothing stale
        HRESULT hr = Project()->MovieAdd(name.get());
        if (hr != S_OK) {
            result.refused.push_back(
                {path, std::nullopt, hr, morvane::com::TakeErrorDescription()});
            continue;
        }
        double duration = 0.0;
        if (FAILED(VideoConverter()->get_Duration(&duration)))
            duration = 0.0;
        titles_.AppendRow(path, WholeSeconds(duration));
        ++result.added;
        ApplyPreset();
    }
    if (!result.refused.empty() && user.Ask(texts::RefusedFilesQuestion()))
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
    return {kb, SizeBarWidth(kb), SizeBarFraction(kb), SizeText(kb, decimalSeparator)};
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
