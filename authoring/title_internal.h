// What the project reads and asks of its titles inside the component, beyond
// IMovieParams. Reached by QueryInterface; never registered or dispatched.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/authoring_script.h"
#include "authoring/progress_beat.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace morvane::authoring {

// Where a title's conversion progress goes: the project's receivers, as a
// share [start, start + range] of the whole build's percentage.
struct ProgressSlice {
    ProgressBeat* beat = nullptr;
    double start = 0.0;
    double range = 0.0;
};

enum class TranscodeResult { Done, Cancelled, Failed };

// Which converter call failed, with its status and the cause it described.
struct TranscodeFailure {
    std::string call;
    HRESULT status = S_OK;
    std::string description;
};

// The values the size estimate reads.
struct TitleRates {
    int32_t videoBitrate = 0;
    int32_t audioBitrate = 0;
    double gopSeconds = 0.0;
};

struct IVobrixTitleInternal : IUnknown {
    // Opens the source with the converter; 0 (and the path stored) when the
    // converter accepts it, else the converter's result.
    virtual HRESULT LoadSource(BSTR fileName) = 0;
    // Converts the title into `outputPath`, reporting progress and honouring
    // a cancel. Failed (with the failing call in `failure`) when the converter
    // reports a failure. A title without chapters gets one at 0.0.
    virtual TranscodeResult Transcode(const std::string& outputPath, const ProgressSlice& slice,
                                      TranscodeFailure& failure) = 0;
    // The source path (bytes), empty when none is set.
    virtual std::string SourcePath() = 0;
    // IsPal, chapters and post command, as the authoring script needs them.
    virtual ScriptTitle ScriptData() = 0;
    virtual bool IsPal() = 0;
    // Size of the transcoded file in KB, from the last Transcode.
    virtual int32_t SizeKB() = 0;
    virtual TitleRates Rates() = 0;
};
MORVANE_INTERFACE_ID(IVobrixTitleInternal, "{6C1B2E20-7D43-4C8E-9A51-0B7E2C4D9F10}")

} // namespace morvane::authoring
