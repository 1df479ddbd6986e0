// What the project reads and asks of its titles inside the component, beyond
// IMovieParams. Reached by QueryInterface; never registered or dispatched.
#pragma once

#include <cstdint>
#include <string>

#include "components/authoring/authoring_script.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace morvane::authoring {

// Which converter call failed, with its status and the cause it described.
struct TranscodeFailure {
    std::string call;
    HRESULT status = S_OK;
    std::string description;
};

// What the disc asks of every title's video for one build.
struct TitleOutput {
    bool constantRate = false; // the bitrate held second by second
    bool wide = true;          // 16:9; else 4:3 with the picture filling the width
};

// Where a title's running conversion stands.
enum class ConversionState { Running, Done, Failed };

// The values the size estimate reads: the bitrates the title's video and
// sound are written at (a stream copied from the source at its own rate).
struct TitleRates {
    int32_t videoBitrate = 0;
    int32_t audioBitrate = 0;
    double gopSeconds = 0.0;
};

struct IVobrixTitleInternal : IUnknown {
    // Opens the source with the converter; 0 (and the path stored) when the
    // converter accepts it, else the converter's result.
    virtual HRESULT LoadSource(BSTR fileName) = 0;
    // Starts converting the title into `outputPath` in the disc's shape and
    // rate control, and returns at once. False (with the failing converter
    // call in `failure`) when the converter refuses to start.
    virtual bool StartConversion(const std::string& outputPath, const TitleOutput& output,
                                 TranscodeFailure& failure) = 0;
    // Where the started conversion stands; `processed` receives the seconds
    // of the source converted so far while it runs. Failed with the failing
    // call in `failure` (the converter is then closed).
    virtual ConversionState PollConversion(double& processed, TranscodeFailure& failure) = 0;
    // Stops the started conversion; its unfinished output is deleted.
    virtual void StopConversion() = 0;
    // After a conversion is done: a title without chapters gets one at 0.0,
    // and SizeKB is read from `outputPath`.
    virtual void ConversionDone(const std::string& outputPath) = 0;
    // The shape of the source's picture as shown (width / height, rotation
    // and pixel shape included); 0.0 when it cannot be told.
    virtual double SourceAspect() = 0;
    // The source path (bytes), empty when none is set.
    virtual std::string SourcePath() = 0;
    // IsPal, chapters and post command, as the authoring script needs them.
    virtual ScriptTitle ScriptData() = 0;
    virtual bool IsPal() = 0;
    // Size of the transcoded file in KB, from the last Transcode.
    virtual int32_t SizeKB() = 0;
    // For a disc of `output`'s shape and rate control.
    virtual TitleRates Rates(const TitleOutput& output) = 0;
};
MORVANE_INTERFACE_ID(IVobrixTitleInternal, "{6C1B2E20-7D43-4C8E-9A51-0B7E2C4D9F10}")

} // namespace morvane::authoring
