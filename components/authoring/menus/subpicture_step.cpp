/*
 * Turns each menu page into a finished menu video in two stages: the BackGround picture is encoded
 * to a plain MPEG on a worker thread, then spumux runs on a generated script to multiplex the
 * overlay pictures and button rectangles into it. Both stages wait through the shared
 * ProgressBeat, and a stop from its receiver ends the encode or kills spumux. MultiplexPage
 * derives every intermediate file from the output path (.mpg, .blank.png, .xml, .log) and removes
 * them before it returns; BuildMenuVideos calls it page by page and puts the page number in front
 * of the error.
 */
#include "components/authoring/menus/subpicture_step.h"

#include <atomic>
#include <fstream>
#include <signal.h>
#include <thread>
#include <unistd.h>

#include "components/authoring/menus/cairo_handles.h"
#include "components/authoring/menus/page_canvas.h"
#include "components/authoring/menus/png_file.h"
#include "components/authoring/menus/subpicture_script.h"
#include "components/authoring/tool_names.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

namespace morvane::authoring::menus {

namespace {

namespace process = morvane::process;

// Encodes on a thread of its own, so that the receivers keep hearing from the
// build meanwhile; a stop request ends the encoding after the current frame.
MenuResult EncodeBeating(const std::string& picture, const std::string& output, MenuRun& run,
                         ProgressBeat& beat) {
    // stop and finished cross threads, so they are atomic; result and error are plain because they
    // are read only after join.
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    int result = 1;
    std::string error;
    // The lambda captures locals by reference, so join must run on every path before returning;
    // the catch keeps an exception from leaving the noexcept lambda and terminating the program.
    std::thread encoder([&]() noexcept {
        try {
            result = EncodeMenuVideo(picture, output, run.format, &stop, &error);
        } catch (...) {
            result = 1; // the error text could not be kept
        }
        finished = true;
    });
    // WaitUntil gives false when the receiver asked to stop before the encoder finished.
    const bool completed = beat.WaitUntil([&] { return finished.load(); });
    if (!completed) {
        // EncodeMenuVideo ends after the current frame; join then waits for it.
        stop = true;
    }
    encoder.join();
    if (!completed) {
        ::unlink(output.c_str());
        return MenuResult::Cancelled;
    }
    if (result != 0) {
        run.error = error;
        return MenuResult::Failed;
    }
    return MenuResult::Done;
}

// What spumux wrote about its run (its first 64 KiB).
std::string ReadMessages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The buffer is read at most once and gcount trims it, so a missing or empty file gives an
    // empty string.
    std::string text(64 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// The first line spumux wrote that tells what went wrong.
std::string SpumuxReason(const std::string& messages) {
    // Markers are tried in this order, not by position: an "ERR:" line wins over an earlier
    // "Error" line.
    for (const char* marker : {"ERR:", "ERROR:", "Error"}) {
        const auto at = messages.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        // With no newline after the marker, find gives npos, the subtraction wraps, and substr
        // takes the rest of the text.
        std::string line = messages.substr(at, messages.find('\n', at) - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        return line;
    }
    return {};
}

// Keeps spumux's words in the log: its warnings after a run that succeeded,
// everything after one that failed, each under the command line that ran.
void LogSpumux(DiagnosticLog* log, const std::string& program, const std::string& script,
               const std::string& input, const std::string& output, const std::string& messages,
               bool succeeded) {
    if (log == nullptr || !log->IsOpen()) {
        return;
    }
    // After a success only warning lines are kept, and when there are none not even the command
    // line is logged.
    const std::string kept = succeeded ? DiagnosticLog::WarningLines(messages) : messages;
    if (succeeded && kept.empty()) {
        return;
    }
    (void)log->Write("\"%s\" \"%s\" <\"%s\" >\"%s\"\n", program.c_str(), script.c_str(),
                     input.c_str(), output.c_str());
    (void)log->Echo(kept.data(), kept.size());
}

// Runs spumux on `script`, reading `input` and writing `output`.
MenuResult RunSpumux(const std::string& script, const std::string& input, const std::string& output,
                     const ToolNames& names, MenuRun& run, ProgressBeat& beat) {
    const std::string program = process::FindProgram("spumux", run.toolFolder);
    if (program.empty()) {
        run.error = "spumux was not found";
        return MenuResult::Failed;
    }
    // stderr goes to a file beside the output so its text can be read back for the log and the
    // error message.
    const std::string messagesPath = output + ".log";
    process::SpawnOptions options;
    // The script path goes through ToolNames, and spumux runs in its working folder, so the names
    // in the script resolve.
    options.argv = {program, names.OnCommandLine(script)};
    options.extraEnv = {run.format.isPal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"};
    options.workingDirectory = names.WorkingFolder();
    options.stdIn = process::Redirect::ReadFile(input);
    options.stdOut = process::Redirect::WriteFile(output);
    options.stdErr = process::Redirect::WriteFile(messagesPath);
    auto child = process::Spawn(options);
    if (!child) {
        ::unlink(messagesPath.c_str());
        run.error = "spumux could not be started: " + child.Message();
        return MenuResult::Failed;
    }
    std::optional<process::ExitStatus> status;
    // Poll yields a status only once spumux has ended; the beat keeps calling it until then or
    // until stopped.
    const bool completed = beat.WaitUntil([&] {
        status = child->Poll();
        return status.has_value();
    });
    if (!completed) {
        // The child is reaped before its message file is removed; the partial output is removed by
        // MultiplexPage.
        child->Kill(SIGKILL);
        (void)child->Wait();
        ::unlink(messagesPath.c_str());
        return MenuResult::Cancelled;
    }
    // Read before unlinking; the .log file is removed on every path after spawning.
    const std::string messages = ReadMessages(messagesPath);
    ::unlink(messagesPath.c_str());
    LogSpumux(run.log, program, script, input, output, messages, status->Success());
    if (!status->Success()) {
        const std::string reason = SpumuxReason(messages);
        // spumux's own error line is preferred; otherwise the exit status is described.
        run.error = "spumux could not add the buttons to the menu: " +
                    (reason.empty() ? "it ended with " + status->Describe() : reason);
        return MenuResult::Failed;
    }
    return MenuResult::Done;
}

// A picture of the output size in the key colour only: an overlay that shows
// nothing. False when it cannot be written.
bool WriteBlankOverlay(const std::string& path, bool isPal) {
    // Output size, not design size: this picture is not scaled, so it must have 480 or 576 lines
    // like the others.
    CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesignWidth, isPal ? 576 : 480));
    CairoContext cr(cairo_create(surface.get()));
    // 1/255 per channel painted with SOURCE gives exactly the opaque key colour, which the script
    // marks transparent.
    cairo_set_source_rgb(cr.get(), 1 / 255.0, 1 / 255.0, 1 / 255.0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    return WritePngFile(surface.get(), path);
}

} // namespace

std::string MenuVideoPath(const std::string& folder, int pageIndex) {
    return folder + "/menu_" + std::to_string(pageIndex) + ".mpg";
}

MenuResult MultiplexPage(const PageData& page, const std::string& outputPath, MenuRun& run) {
    // Without anybody listening the waits still run, beating for nobody.
    ProgressBeat unheard(nullptr);
    // A beat without a receiver lets the same waiting code run whether or not anyone listens.
    ProgressBeat& beat = run.beat ? *run.beat : unheard;
    // The plain video has its own name, so outputPath exists only once spumux writes it.
    const std::string plainVideo = outputPath + ".mpg";
    if (const MenuResult encoded = EncodeBeating(page.background, plainVideo, run, beat);
        encoded != MenuResult::Done) {
        return encoded;
    }
    // spumux defines the buttons only together with an overlay picture; a page
    // drawn without highlight pictures gets an invisible one, so that its
    // buttons still work.
    PageData overlaid = page;
    const std::string blank = outputPath + ".blank.png";
    bool blankWritten = false;
    // One blank file serves every missing picture; once written it is not written again, and after
    // a failed write the next missing picture tries again.
    for (std::string* picture : {&overlaid.image, &overlaid.select, &overlaid.action}) {
        if (picture->empty()) {
            blankWritten = blankWritten || WriteBlankOverlay(blank, run.format.isPal);
            *picture = blank;
        }
    }
    const std::string script = outputPath + ".xml";
    MenuResult result = MenuResult::Failed;
    {
        ToolNames names(morvane::paths::FolderOf(outputPath),
                        {overlaid.image, overlaid.select, overlaid.action});
        // named holds the paths as spumux will see them, while ToolNames is built from the real
        // paths.
        PageData named = overlaid;
        for (std::string* picture : {&named.image, &named.select, &named.action}) {
            *picture = names.For(*picture);
        }
        if (!names.Ok()) {
            run.error = "the menu pictures could not be named for spumux: " + names.Error();
        } else if (!WriteSubpictureScript(script, named)) {
            run.error = "the subpicture script could not be written";
        } else {
            result = RunSpumux(script, plainVideo, outputPath, names, run, beat);
        }
    }
    // Failed and Cancelled both remove whatever output spumux left.
    if (result != MenuResult::Done) {
        ::unlink(outputPath.c_str());
    }
    // Removed only when this call wrote it.
    if (blankWritten) {
        ::unlink(blank.c_str());
    }
    ::unlink(script.c_str());
    ::unlink(plainVideo.c_str());
    return result;
}

MenuResult BuildMenuVideos(const std::vector<PageData>& pages, const std::string& tempFolder,
                           MenuRun& run) {
    // n names the file (menu_0.mpg for the first page), while the message counts pages from 1.
    for (size_t n = 0; n < pages.size(); ++n) {
        const MenuResult result =
            MultiplexPage(pages[n], MenuVideoPath(tempFolder, static_cast<int>(n)), run);
        // Only Failed gets the page prefix; Cancelled leaves run.error as it was.
        if (result == MenuResult::Failed) {
            run.error =
                "the menu page " + std::to_string(n + 1) + " could not be made: " + run.error;
        }
        if (result != MenuResult::Done) {
            return result;
        }
    }
    return MenuResult::Done;
}

} // namespace morvane::authoring::menus
