/*
 * Makes media for the converter's tests by running outside tools: RunTool starts a command with
 * empty input and captures its output and exit status, and MakeClip builds an ffmpeg command that
 * renders a test pattern, with an optional sine tone, into a file.
 */
#include "tests/converter/media.h"

#include "platform/process/process.h"

namespace morvane::converter::test {

ToolRun RunTool(const std::vector<std::string>& argv) {
    morvane::process::SpawnOptions options;
    options.argv = argv;
    options.stdIn = morvane::process::Redirect::Null();
    const auto result = morvane::process::RunAndCapture(options);
    // A command that could not be started gives a default-constructed ToolRun.
    if (!result)
        return {};
    // A process that did not exit normally, such as one ended by a signal, reports -1.
    return {result->status.exited ? result->status.code : -1, result->output};
}

bool MakeClip(const std::string& path, const Clip& clip) {
    const std::string duration = std::to_string(clip.seconds);
    std::vector<std::string> argv{"ffmpeg",
                                  "-nostdin",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc=size=" + clip.size + ":rate=" +
                                      std::to_string(clip.rate) + ":duration=" + duration};
    if (clip.audio) {
        argv.insert(argv.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=48000:duration=" + duration});
    }
    argv.insert(argv.end(), {"-c:v", clip.codec, "-pix_fmt", "yuv420p"});
    // -shortest ends the file when the shorter of the two streams ends.
    if (clip.audio)
        argv.insert(argv.end(), {"-c:a", "aac", "-shortest"});
    // An empty muxer leaves ffmpeg to choose the format from the path's extension.
    if (!clip.muxer.empty())
        argv.insert(argv.end(), {"-f", clip.muxer});
    argv.push_back(path);
    return RunTool(argv).exitCode == 0;
}

} // namespace morvane::converter::test
