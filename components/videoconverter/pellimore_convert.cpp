// pellimore-convert: converts one video into a DVD-Video MPEG-2 program
// stream through the registered converter component, the way the authoring
// component drives it: Open, the two format calls, Save, then
// GetTimeProcessed every 50 ms until -1.0. Ctrl+C (SIGINT), SIGTERM and a
// hang-up (SIGHUP) call Close, which deletes the unfinished output; the exit
// status is then 128 plus the signal's number (130, 143, 129). A hang-up
// that was ignored when the tool started (nohup) stays ignored.
//
// The tool never writes over its input, nor over a folder, a device, a FIFO,
// a socket or a symbolic link; an existing regular file is replaced only
// with --yes. The component writes a hidden file beside OUTPUT and renames
// it over OUTPUT when the conversion is complete.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/runtime.h"
#include "platform/unicode/utf8.h"
#include "components/videoconverter/ivideoconverter.h"
#include "components/videoconverter/path_text.h"
#ifdef MORVANE_HAVE_VERSION
#include "platform/version/version.h"
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);
#endif

namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::com::HresultName;
using morvane::unicode::TerminalText;

constexpr int32_t kVideoFormatDvdMpeg2 = 12;
constexpr int32_t kWidthFlagWidescreen = 1 << 30;
constexpr int32_t kAudioFormatAc3 = 2;
// What the component answers when the disk (or the file size limit) is full.
constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80070070u);

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnSignal(int signal) {
    stopSignal = signal;
}

// A path from the command line, byte for byte, as the component's text.
Bstr PathText(const std::string& bytes) {
    const std::u16string text = morvane::videoconverter::PathToUtf16(bytes);
    BSTR b = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    if (!b)
        throw std::bad_alloc();
    return Bstr::Adopt(b);
}

// "E_ACCESSDENIED (0x80070005)".
std::string Describe(HRESULT hr) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (0x%08X)", HresultName(hr), static_cast<unsigned>(hr));
    return text;
}

// A file name as the terminal may show it.
std::string Shown(const std::string& path) {
    return TerminalText(path);
}

// The component's messages name files too: each line is escaped before it
// reaches the terminal, its line break kept.
extern "C" void OnLog(void* context, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level())
        return;
    static std::mutex mutex;
    static int printPrefix = 1;
    const std::lock_guard lock(mutex);
    char line[1024];
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text = line;
    const bool ends = !text.empty() && text.back() == '\n';
    if (ends)
        text.pop_back();
    std::fputs((TerminalText(text) + (ends ? "\n" : "")).c_str(), stderr);
}

void Usage(FILE* out) {
    std::fputs("usage: pellimore-convert [--pal|--ntsc] [--4x3] [--video-bitrate BPS]\n"
               "                         [--audio-bitrate BPS] [--size WxH] [--verbose]\n"
               "                         [--yes] INPUT OUTPUT\n"
               "       pellimore-convert --version\n"
               "Converts INPUT into a DVD-Video MPEG-2 program stream OUTPUT (NTSC 16:9\n"
               "720x480 at 6 Mbit/s with 192 kbit/s AC-3 stereo unless told otherwise).\n"
               "A source that already is DVD video is copied untouched; --verbose tells\n"
               "whether it was, or why not. An existing OUTPUT file is replaced only\n"
               "with --yes (-y); OUTPUT is never the input, a folder, a device, a FIFO,\n"
               "a socket or a symbolic link.\n",
               out);
}

bool ParseNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= INT32_MAX;
}

void DrawProgress(double done, double total) {
    constexpr int kWidth = 40;
    const double fraction = total > 0.0 ? std::min(1.0, done / total) : 0.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %.1f / %.1f s", filled,
                 "########################################", kWidth - filled, "",
                 static_cast<int>(fraction * 100.0), done, total);
    std::fflush(stderr);
}

struct Options {
    bool pal = false;
    bool narrow = false;
    bool verbose = false;
    bool replace = false;
    long width = 720;
    long height = 0;
    long videoBitrate = 6000000;
    long audioBitrate = 192000;
    std::string input;
    std::string output;
};

// 0 to go on, else the exit status.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        } else if (arg == "--yes" || arg == "-y") {
            o.replace = true;
        } else if (arg == "--video-bitrate") {
            if (!number(o.videoBitrate))
                return 2;
        } else if (arg == "--audio-bitrate") {
            if (!number(o.audioBitrate))
                return 2;
        } else if (arg == "--size") {
            char tail = 0;
            if (i + 1 >= argc ||
                std::sscanf(argv[i + 1], "%ldx%ld%c", &o.width, &o.height, &tail) != 2 ||
                o.width <= 0 || o.height <= 0 || o.width > 100000 || o.height > 100000) {
                std::fputs("pellimore-convert: --size needs WIDTHxHEIGHT\n", stderr);
                return 2;
            }
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return -1;
        } else if (arg == "--version") {
#ifdef MORVANE_HAVE_VERSION
            std::printf("pellimore-convert %s\n", morvane::version::ProgramVersion().c_str());
#else
            std::puts("pellimore-convert 0.0.0.0");
#endif
            return -1;
        } else if (arg == "--") {
            for (++i; i < argc; ++i) {
                if (!o.output.empty()) {
                    Usage(stderr);
                    return 2;
                }
                (o.input.empty() ? o.input : o.output) = argv[i];
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "pellimore-convert: unknown option %s\n", Shown(arg).c_str());
            Usage(stderr);
            return 2;
        } else if (o.input.empty()) {
            o.input = arg;
        } else if (o.output.empty()) {
            o.output = arg;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (o.input.empty() || o.output.empty()) {
        Usage(stderr);
        return 2;
    }
    return 0;
}

// Why OUTPUT must not be written, or empty when it may. A name that does not
// resolve yet (a new file, a missing folder) is left to the write itself.
std::string OutputRefusal(const Options& o) {
    struct stat output {};
    if (::lstat(o.output.c_str(), &output) != 0)
        return {};
    struct stat input {};
    struct stat target {};
    if (::stat(o.input.c_str(), &input) == 0 && ::stat(o.output.c_str(), &target) == 0 &&
        input.st_dev == target.st_dev && input.st_ino == target.st_ino)
        return "it is the input file";
    if (S_ISLNK(output.st_mode))
        return "it is a symbolic link (name the file itself)";
    if (S_ISDIR(output.st_mode))
        return "it is a folder (name a file in it)";
    if (S_ISFIFO(output.st_mode))
        return "it is a FIFO";
    if (S_ISCHR(output.st_mode) || S_ISBLK(output.st_mode))
        return "it is a device";
    if (S_ISSOCK(output.st_mode))
        return "it is a socket";
    if (!S_ISREG(output.st_mode))
        return "it is not a regular file";
    if (!o.replace)
        return "it already exists (--yes replaces it)";
    return {};
}

// The failure of a running conversion, named by its cause where it is known.
std::string ConversionFailureText(const Options& o, HRESULT hr) {
    if (hr == kDiskFull)
        return "no space left on device while writing " + Shown(o.output);
    return "converting " + Shown(o.input) + " into " + Shown(o.output) + " failed: " + Describe(hr);
}

int Convert(const Options& o) {
    if (const std::string refusal = OutputRefusal(o); !refusal.empty()) {
        std::fprintf(stderr, "pellimore-convert: not writing %s: %s\n", Shown(o.output).c_str(),
                     refusal.c_str());
        return 1;
    }
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(Bstr(kVideoConverterVersionIndependentProgId).get(), &clsid);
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
    if (hr != S_OK) {
        std::fprintf(stderr, "pellimore-convert: %s: %s\n", Shown(o.input).c_str(),
                     FAILED(hr) ? Describe(hr).c_str() : "not a video file that can be converted");
        return 1;
    }
    const int32_t height = static_cast<int32_t>(o.height > 0 ? o.height : (o.pal ? 576 : 480));
    const int32_t width = static_cast<int32_t>(o.width) | (o.narrow ? 0 : kWidthFlagWidescreen);
    hr = converter->SetOutputVideoFormat(kVideoFormatDvdMpeg2, width, height, o.pal ? 25.0 : 29.97,
                                         static_cast<int32_t>(o.videoBitrate));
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

    if (const int signal = stopSignal)
        return 128 + signal; // stopped before anything was written
    (void)converter->Save(PathText(o.output).get());
    const bool terminal = ::isatty(STDERR_FILENO);
    for (;;) {
        if (const int signal = stopSignal) {
            converter->Close();
            std::fputs(terminal ? "\npellimore-convert: cancelled\n"
                                : "pellimore-convert: cancelled\n",
                       stderr);
            return 128 + signal;
        }
        double processed = 0.0;
        hr = converter->GetTimeProcessed(&processed);
        if (FAILED(hr)) {
            if (terminal)
                std::fputc('\n', stderr);
            std::fprintf(stderr, "pellimore-convert: %s\n", ConversionFailureText(o, hr).c_str());
            return 1;
        }
        if (processed == -1.0)
            break;
        if (terminal)
            DrawProgress(processed, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (terminal) {
        DrawProgress(total, total);
        std::fputc('\n', stderr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = Parse(argc, argv, options))
        return status < 0 ? 0 : status;
    // The component reports why a conversion failed through FFmpeg's log.
    av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_ERROR);
    av_log_set_callback(OnLog);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // Started under nohup: the hang-up stays ignored, the run goes on.
        if (signal == SIGHUP && sigaction(signal, nullptr, &before) == 0 &&
            before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    // Past a file size limit a write fails with EFBIG, reported as a full
    // disk, instead of the signal ending the tool with its hidden file left.
    std::signal(SIGXFSZ, SIG_IGN);
    morvane::com::ComInit init;
    try {
        return Convert(options);
    } catch (const std::bad_alloc&) {
        std::fputs("pellimore-convert: out of memory\n", stderr);
        return 1;
    }
}
