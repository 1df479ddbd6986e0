// pellimore-convert: converts one video into a DVD-Video MPEG-2 program
// stream through the registered converter component, the way the authoring
// component drives it: Open, the two format calls, Save, then
// GetTimeProcessed every 50 ms until -1.0. Ctrl+C (SIGINT), SIGTERM and a
// hang-up (SIGHUP) call Close, which deletes the unfinished output; the exit
// status is then 128 plus the signal's number (130, 143, 129).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/runtime.h"
#include "platform/videoconverter/ivideoconverter.h"
#include "platform/videoconverter/path_text.h"
#ifdef MORVANE_HAVE_VERSION
#include "platform/version/version.h"
// Stores this program's version behind the marker, so that --version can read it back from the
// executable through ProgramVersion.
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);
#endif

namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::com::HresultName;

constexpr int32_t kVideoFormatDvdMpeg2 = 12;
// The widescreen choice is carried in bit 30 of the width argument. --size caps widths at 100000,
// far below that bit, so the two never overlap.
constexpr int32_t kWidthFlagWidescreen = 1 << 30;
constexpr int32_t kAudioFormatAc3 = 2;

// Zero until a handler stores a signal number. Convert polls it between steps, and a second signal
// overwrites the first.
volatile std::sig_atomic_t stopSignal = 0;

// Only records the number; the polling loop in Convert does the Close and prints the message.
extern "C" void OnSignal(int signal) {
    stopSignal = signal;
}

// A path from the command line, byte for byte, as the component's text.
Bstr PathText(const std::string& bytes) {
    // PathToUtf16 keeps every byte, escaping those that are not valid UTF-8, so no byte of the
    // name is turned into a replacement character.
    const std::u16string text = morvane::videoconverter::PathToUtf16(bytes);
    BSTR b = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    if (!b)
        throw std::bad_alloc();
    return Bstr::Adopt(b);
}

// "E_ACCESSDENIED (0x80070005)".
std::string Describe(HRESULT hr) {
    // A name too long for the 160 bytes is cut short by snprintf rather than overflowing the
    // buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%s (0x%08X)", HresultName(hr), static_cast<unsigned>(hr));
    return text;
}

void Usage(FILE* out) {
    std::fputs("usage: pellimore-convert [--pal|--ntsc] [--4x3] [--video-bitrate BPS]\n"
               "                         [--audio-bitrate BPS] [--size WxH] [--verbose]\n"
               "                         INPUT OUTPUT\n"
               "       pellimore-convert --version\n"
               "Converts INPUT into a DVD-Video MPEG-2 program stream OUTPUT (NTSC 16:9\n"
               "720x480 at 6 Mbit/s with 192 kbit/s AC-3 stereo unless told otherwise).\n"
               "A source that already is DVD video is copied untouched; --verbose tells\n"
               "whether it was, or why not.\n",
               out);
}

// Accepts a whole decimal number from 0 to INT32_MAX, so the value fits the component's int32_t
// arguments. An empty string, trailing characters as in "6M", a negative value or ERANGE fail.
// strtol still allows leading spaces and a plus sign.
bool ParseNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= INT32_MAX;
}

void DrawProgress(double done, double total) {
    constexpr int kWidth = 40;
    // fraction is clamped to 1, and it is 0 when the total is not positive. With 30 of 120 s done,
    // 10 '#' and 30 spaces fill the 40-wide bar and 25% shows. The leading carriage return redraws
    // the same line each time.
    const double fraction = total > 0.0 ? std::min(1.0, done / total) : 0.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %.1f / %.1f s", filled,
                 "########################################", kWidth - filled, "",
                 static_cast<int>(fraction * 100.0), done, total);
    std::fflush(stderr);
}

// Holds the command-line settings with their defaults. A height of 0 tells Convert to pick by
// standard: 576 for PAL, 480 otherwise.
struct Options {
    bool pal = false;
    bool narrow = false;
    bool verbose = false;
    long width = 720;
    long height = 0;
    long videoBitrate = 6000000;
    long audioBitrate = 192000;
    std::string input;
    std::string output;
};

// 0 to go on, else the exit status.
int Parse(int argc, char** argv, Options& o) {
    // Options and operands may come in any order, and a later --pal or --ntsc overrides an earlier
    // one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the argument after the option as a number. On failure it reports the option
        // name, consumes nothing, and the caller exits with 2.
        auto number = [&](long& v) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], v)) {
                std::fprintf(stderr, "pellimore-convert: %s needs a whole number\n", arg.c_str());
                return false;
            }
            ++i;
            return true;
        };
        if (arg == "--pal") {
            o.pal = true;
        } else if (arg == "--ntsc") {
            o.pal = false;
        } else if (arg == "--4x3") {
            o.narrow = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--video-bitrate") {
            if (!number(o.videoBitrate))
                return 2;
        } else if (arg == "--audio-bitrate") {
            if (!number(o.audioBitrate))
                return 2;
        } else if (arg == "--size") {
            char tail = 0;
            // sscanf must make exactly two conversions. Trailing text after the height fills tail
            // and makes it return 3, so "720x480p" fails.
            if (i + 1 >= argc ||
                std::sscanf(argv[i + 1], "%ldx%ld%c", &o.width, &o.height, &tail) != 2 ||
                o.width <= 0 || o.height <= 0 || o.width > 100000 || o.height > 100000) {
                std::fputs("pellimore-convert: --size needs WIDTHxHEIGHT\n", stderr);
                return 2;
            }
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            // -1 means stop with success; main maps it to exit status 0.
            return -1;
        } else if (arg == "--version") {
#ifdef MORVANE_HAVE_VERSION
            std::printf("pellimore-convert %s\n", morvane::version::ProgramVersion().c_str());
#else
            std::puts("pellimore-convert 0.0.0.0");
#endif
            return -1;
        } else if (arg == "--") {
            // After --, every remaining argument is an operand even if it starts with a dash, and
            // a third operand is a usage error.
            for (++i; i < argc; ++i) {
                if (!o.output.empty()) {
                    Usage(stderr);
                    return 2;
                }
                (o.input.empty() ? o.input : o.output) = argv[i];
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "pellimore-convert: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else if (o.input.empty()) {
            // A lone "-" also lands here as an operand, since only longer arguments that start
            // with a dash count as options.
            o.input = arg;
        } else if (o.output.empty()) {
            o.output = arg;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    // Both INPUT and OUTPUT are required.
    if (o.input.empty() || o.output.empty()) {
        Usage(stderr);
        return 2;
    }
    return 0;
}

int Convert(const Options& o) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(Bstr(kVideoConverterVersionIndependentProgId).get(), &clsid);
    // A failing ProgID lookup is reported as an unregistered component, with status 1.
    if (FAILED(hr)) {
        std::fprintf(stderr,
                     "pellimore-convert: the converter component %s is not registered (%s);\n"
                     "register libpellimore.so with morvane-regsvr first\n",
                     kVideoConverterVersionIndependentProgId, Describe(hr).c_str());
        return 1;
    }
    ComPtr<IVideoConverter> converter;
    hr = morvane::com::CreateInstance(clsid, converter);
    if (FAILED(hr)) {
        std::fprintf(stderr, "pellimore-convert: cannot create the converter component: %s\n",
                     Describe(hr).c_str());
        return 1;
    }
    hr = converter->Open(PathText(o.input).get());
    // Only S_OK counts as success. Another success code is reported as an input that cannot be
    // converted, while a failure code is described by name.
    if (hr != S_OK) {
        std::fprintf(stderr, "pellimore-convert: %s: %s\n", o.input.c_str(),
                     FAILED(hr) ? Describe(hr).c_str() : "not a video file that can be converted");
        return 1;
    }
    // The height defaults by standard, and the width carries the widescreen flag unless --4x3 was
    // given. The frame rate is 25 for PAL and 29.97 otherwise.
    const int32_t height = static_cast<int32_t>(o.height > 0 ? o.height : (o.pal ? 576 : 480));
    const int32_t width = static_cast<int32_t>(o.width) | (o.narrow ? 0 : kWidthFlagWidescreen);
    hr = converter->SetOutputVideoFormat(kVideoFormatDvdMpeg2, width, height, o.pal ? 25.0 : 29.97,
                                         static_cast<int32_t>(o.videoBitrate));
    // Each call runs only if the previous one succeeded, so the single message below covers both
    // format calls and the duration query. Audio is AC-3 at 48000 Hz with 2 channels.
    if (SUCCEEDED(hr))
        hr = converter->SetOutputAudioFormat(kAudioFormatAc3, static_cast<int32_t>(o.audioBitrate),
                                             48000, 2);
    double total = 0.0;
    if (SUCCEEDED(hr))
        hr = converter->get_Duration(&total);
    if (FAILED(hr)) {
        std::fprintf(stderr, "pellimore-convert: setting the output format failed: %s\n",
                     Describe(hr).c_str());
        return 1;
    }

    // Checked before Save, so a signal during setup ends the program without starting any output.
    if (const int signal = stopSignal)
        return 128 + signal; // stopped before anything was written
    (void)converter->Save(PathText(o.output).get());
    // The progress bar and its surrounding line breaks are drawn only when stderr is a terminal,
    // which keeps redirected logs free of carriage returns.
    const bool terminal = ::isatty(STDERR_FILENO);
    for (;;) {
        // The signal check comes first in every pass, so a cancellation is noticed within one 50
        // ms sleep plus one GetTimeProcessed call.
        if (const int signal = stopSignal) {
            converter->Close();
            // On a terminal the leading newline ends the progress line, so the message does not
            // overwrite it.
            std::fputs(terminal ? "\npellimore-convert: cancelled\n"
                                : "pellimore-convert: cancelled\n",
                       stderr);
            return 128 + signal;
        }
        double processed = 0.0;
        // Save's own result is discarded, so GetTimeProcessed is where a failed conversion shows
        // up.
        hr = converter->GetTimeProcessed(&processed);
        if (FAILED(hr)) {
            if (terminal)
                std::fputc('\n', stderr);
            std::fprintf(stderr, "pellimore-convert: converting %s into %s failed: %s\n",
                         o.input.c_str(), o.output.c_str(), Describe(hr).c_str());
            return 1;
        }
        // Exactly -1.0 marks the end; any other value is the number of seconds processed so far.
        if (processed == -1.0)
            break;
        if (terminal)
            DrawProgress(processed, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (terminal) {
        // Draws a last full bar, since the final poll may have shown less than 100%.
        DrawProgress(total, total);
        std::fputc('\n', stderr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Parse returns 0 to continue, -1 after help or version (exit status 0), and 2 for usage
    // errors.
    if (const int status = Parse(argc, argv, options))
        return status < 0 ? 0 : status;
    // The component reports why a conversion failed through FFmpeg's log.
    av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_ERROR);
    // Handlers are installed only after parsing, with sa_flags left at zero. A signal that arrives
    // during parsing therefore still ends the program in the default way.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // Declared before the try block, so it outlives Convert, whose local ComPtr is released when
    // Convert returns.
    morvane::com::ComInit init;
    try {
        return Convert(options);
    } catch (const std::bad_alloc&) {
        std::fputs("pellimore-convert: out of memory\n", stderr);
        return 1;
    }
}
