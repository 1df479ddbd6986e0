/*
 * Builds the DVD-Video disc image by running genisoimage on a temporary folder and streaming its
 * output. A StagingFolder holds a root with an empty AUDIO_TS and a VIDEO_TS link to the user's
 * folder, plus the tool's error log, and is locked while it lives. ImageSizeBlocks checks the
 * folder and runs the tool with -print-size to learn the block count. ImageStream::Open measures
 * first and then starts the tool again with its output on a pipe. Read hands out exactly the
 * announced size, and Finish checks that the tool produced nothing more and exited well before it
 * reports the image whole.
 */
#include "components/burnengine/dvd_video_image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/burnengine/leftovers.h"

namespace morvane::burnengine {

namespace fs = std::filesystem;

namespace {

// Uses TMPDIR if it is set and not empty, else /tmp, without trailing slashes: "/tmp//" gives
// "/tmp", while "/" stays "/".
std::string TemporaryBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// The last lines genisoimage wrote, as the reason for a failure.
std::string ToolMessages(const std::string& logFile) {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    // Trailing newlines and spaces are removed. Of a longer log only the last 600 characters are
    // kept, after "...".
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    constexpr size_t kMax = 600;
    if (s.size() > kMax)
        s = "..." + s.substr(s.size() - kMax);
    return s.empty() ? std::string("genisoimage gave no reason") : s;
}

process::SpawnOptions ToolOptions(const ImageTool& tool, const std::string& label,
                                  const StagingFolder& staging, bool printSize) {
    process::SpawnOptions options;
    options.argv = ImageToolArguments(tool, label, staging.Root());
    // -print-size goes before the last argument, the root path, so it is still read as an option.
    if (printSize)
        options.argv.insert(options.argv.end() - 1, "-print-size");
    options.stdIn = process::Redirect::Null();
    // Standard error goes to the staging log, which ToolMessages reads back as the reason for a
    // failure.
    options.stdErr = process::Redirect::WriteFile(staging.LogFile());
    // Its own process group: a Ctrl+C in the terminal reaches the program,
    // which stops the write in order, not the tool in the middle of it.
    options.newProcessGroup = true;
    return options;
}

// genisoimage cannot describe a file of 4 GiB - 1 bytes or more.
constexpr uintmax_t kLargestImageFile = 0xFFFFFFFEu;

std::string ToolProgram(const ImageTool& tool) {
    return tool.genisoimage.empty() ? std::string("genisoimage") : tool.genisoimage;
}

// The image tool is there to be run: said plainly, with the package that
// brings it, rather than as whatever the folder check would make of it.
errors::Status ImageToolPresent(const ImageTool& tool) {
    std::string program = ToolProgram(tool);
    // A name containing a slash is tested as a path for execute permission; a bare name is
    // searched for with FindProgram.
    bool found = program.find('/') != std::string::npos ? ::access(program.c_str(), X_OK) == 0
                                                        : !process::FindProgram(program).empty();
    if (found)
        return {};
    return errors::Fail("the image tool " + program +
                        " was not found; install the package genisoimage "
                        "(apt-get install genisoimage)");
}

std::string GiB(uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GiB",
                  static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    return text;
}

// Every file of the folder (links followed, as the image tool follows them)
// fits in the image: the first one that does not is named with its size.
errors::Status FilesFitTheImage(const std::string& videoTsFolder) {
    std::error_code ec;
    // An error opening or advancing the walk ends it without failing, and a file whose size cannot
    // be read is skipped. Only a size actually read that is above the limit fails.
    fs::recursive_directory_iterator it(videoTsFolder,
                                        fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError))
            continue;
        uintmax_t size = fs::file_size(it->path(), sizeError);
        // Sizes up to kLargestImageFile pass: a file of 4294967294 bytes fits, while one of
        // 4294967295 bytes fails.
        if (sizeError || size <= kLargestImageFile)
            continue;
        return errors::Fail(it->path().string() +
                            " is too large for a disc image: " + std::to_string(size) + " bytes (" +
                            GiB(size) + "), and a file in the image must be smaller than 4 GiB (" +
                            std::to_string(kLargestImageFile + 1) + " bytes)");
    }
    return {};
}

} // namespace

bool LooksLikeVideoTsFolder(const std::string& folder) {
    // Only a directory that holds a regular VIDEO_TS.IFO counts; any error reading either one
    // counts as no.
    if (folder.empty())
        return false;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    return fs::is_regular_file(fs::path(folder) / "VIDEO_TS.IFO", ec);
}

errors::Result<std::unique_ptr<StagingFolder>>
StagingFolder::Create(const std::string& videoTsFolder) {
    // The link made below points at this absolute, resolved path, so it does not depend on the
    // directory the program runs in.
    char* resolved = ::realpath(videoTsFolder.c_str(), nullptr);
    if (!resolved)
        return errors::Fail(videoTsFolder + ": " + std::strerror(errno));
    std::string target = resolved;
    std::free(resolved);

    // Folders of writers that were killed go first; those of living writers
    // stay.
    RemoveDeadStagingFolders(TemporaryBase());
    std::unique_ptr<StagingFolder> staging(new StagingFolder);
    std::string pattern;
    // Up to 10 folders are tried, and one whose lock fails is removed before another is made. A
    // failing mkdtemp ends the attempt at once.
    for (int tries = 0; !staging->lock_ && tries < 10; ++tries) {
        pattern = TemporaryBase() + "/torvesk-image-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return errors::Fail("cannot create a temporary folder in " + TemporaryBase() + ": " +
                                std::strerror(errno));
        process::UniqueFd lock(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (lock && LockAsWriter(lock.get(), pattern))
            staging->lock_ = std::move(lock);
        else
            (void)::rmdir(pattern.c_str());
    }
    if (!staging->lock_)
        return errors::Fail("cannot hold a temporary folder in " + TemporaryBase());
    // The log lies beside root, not inside it, so it never ends up in the image the tool makes
    // from root.
    staging->base_ = pattern;
    staging->root_ = pattern + "/root";
    staging->logFile_ = pattern + "/genisoimage.log";
    if (::mkdir(staging->root_.c_str(), 0700) != 0 ||
        ::mkdir((staging->root_ + "/AUDIO_TS").c_str(), 0755) != 0 ||
        ::symlink(target.c_str(), (staging->root_ + "/VIDEO_TS").c_str()) != 0) {
        // The destructor removes what was made.
        return errors::Fail(std::string("cannot prepare the image folder: ") +
                            std::strerror(errno));
    }
    return staging;
}

StagingFolder::~StagingFolder() {
    if (base_.empty())
        return;
    // The link goes first so that nothing below can ever reach the user's files.
    (void)::unlink((root_ + "/VIDEO_TS").c_str());
    std::error_code ec;
    fs::remove_all(base_, ec);
    // The lock goes with the folder (lock_ is closed after this body).
}

std::vector<std::string> ImageToolArguments(const ImageTool& tool, const std::string& label,
                                            const std::string& root) {
    // The root must stay the last argument, because ToolOptions inserts -print-size just before
    // it.
    return {ToolProgram(tool),
            "-quiet",
            "-input-charset",
            "utf-8",
            "-follow-links",
            "-dvd-video",
            "-udf",
            "-V",
            label,
            root};
}

errors::Result<int64_t> ImageSizeBlocks(const ImageTool& tool, const std::string& videoTsFolder,
                                        const std::string& label) {
    if (!LooksLikeVideoTsFolder(videoTsFolder))
        return errors::Fail(videoTsFolder + " holds no VIDEO_TS.IFO");
    if (auto present = ImageToolPresent(tool); !present)
        return present.Error();
    if (auto fit = FilesFitTheImage(videoTsFolder); !fit)
        return fit.Error();
    auto staging = StagingFolder::Create(videoTsFolder);
    if (!staging)
        return staging.Error();
    // The measuring run uses a staging folder of its own, which is removed when `staging` goes out
    // of scope at return.
    auto run = process::RunAndCapture(ToolOptions(tool, label, **staging, true), false);
    if (!run)
        return run.Error();
    std::string out = run->output;
    // The block count is the last line of standard output once trailing blanks are removed:
    // "note\n4567\n" gives "4567". More than 15 digits is refused, so stoll stays within range.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    size_t lineStart = out.find_last_of('\n');
    std::string last = lineStart == std::string::npos ? out : out.substr(lineStart + 1);
    bool numeric = !last.empty() && last.find_first_not_of("0123456789") == std::string::npos;
    // A failed exit or an unreadable count both report the tool's log as the reason.
    if (!run->status.Success() || !numeric || last.size() > 15)
        return errors::Fail(ToolMessages((*staging)->LogFile()));
    return static_cast<int64_t>(std::stoll(last));
}

errors::Result<std::unique_ptr<ImageStream>> ImageStream::Open(const ImageTool& tool,
                                                               const std::string& videoTsFolder,
                                                               const std::string& label) {
    // The tool runs twice, once here to measure and once below to stream, each time in its own
    // staging folder.
    auto blocks = ImageSizeBlocks(tool, videoTsFolder, label);
    if (!blocks)
        return blocks.Error();
    std::unique_ptr<ImageStream> stream(new ImageStream);
    stream->sizeBytes_ = *blocks * kImageBlockSize;
    auto staging = StagingFolder::Create(videoTsFolder);
    if (!staging)
        return staging.Error();
    stream->staging_ = std::move(*staging);
    auto pipe = process::MakePipe(1 << 20);
    if (!pipe)
        return errors::Fail(std::string("cannot create a pipe: ") + std::strerror(errno));
    auto options = ToolOptions(tool, label, *stream->staging_, false);
    options.stdOut = process::Redirect::ToFd(pipe->write.get());
    auto child = process::Spawn(options);
    // The parent's write end is closed, so the read end reaches end of file once the tool exits.
    // Without this, Read and Finish would wait forever.
    pipe->write.reset();
    // If a failure happens from here on, the stream is destroyed without a child, and the Finish
    // called by its destructor returns early.
    if (!child)
        return child.Error();
    stream->child_ = std::move(*child);
    stream->fd_ = std::move(pipe->read);
    return stream;
}

ImageStream::~ImageStream() {
    // A stream that was never finished is treated as cancelled, so Finish kills the tool and reaps
    // it.
    if (!finished_) {
        cancelled_ = true;
        (void)Finish();
    }
}

void ImageStream::Cancel() {
    cancelled_ = true;
    // No signal is sent once Finish has begun reaping, so a process id that Wait may release is
    // never signalled.
    std::lock_guard lock(childMutex_);
    if (!reaping_ && child_)
        child_->Kill(SIGKILL);
}

long ImageStream::Read(unsigned char* buffer, long size) {
    if (failed_ || cancelled_)
        return -1;
    int64_t before = delivered_.load();
    // Never reads past the announced size: with 10000 bytes announced, 9000 delivered and 4096
    // asked, 1000 are read. Once everything has been delivered, Read returns 0.
    int64_t want = std::min<int64_t>(size, sizeBytes_ - before);
    int64_t got = 0;
    // Short reads from the pipe are repeated until the whole request has arrived.
    while (got < want) {
        ssize_t n = ::read(fd_.get(), buffer + got, static_cast<size_t>(want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true; // the tool stopped before the announced size, or the pipe failed
            return -1;
        }
        got += n;
        if (cancelled_)
            return -1;
    }
    delivered_ = before + got;
    // The hook gets the total delivered so far, on the thread that calls Read.
    if (hook_)
        hook_(before + got);
    return cancelled_ ? -1 : static_cast<long>(got);
}

errors::Status ImageStream::Finish() {
    if (finished_)
        return errors::Fail("the image stream was already finished");
    finished_ = true;
    if (!child_) {
        // Open gave up before genisoimage started.
        return errors::Fail("the image tool did not start");
    }
    // Whole means every announced byte was read and nothing failed or was cancelled.
    bool whole = !failed_ && !cancelled_ && delivered_.load() == sizeBytes_;
    bool overlong = false;
    if (whole) {
        // Anything after the announced size means the folder changed while
        // the image was made: what was written would not be the folder.
        unsigned char extra;
        ssize_t n;
        do {
            // One more byte is read: 0 means end of file as expected, while data or an error both
            // count as overlong.
            n = ::read(fd_.get(), &extra, 1);
        } while (n < 0 && errno == EINTR);
        overlong = n != 0;
    }
    {
        std::lock_guard lock(childMutex_);
        reaping_ = true;
        // A tool that may still have output is killed, so Wait does not block while the tool
        // writes into a full pipe. The read end is closed only after this.
        if (!whole || overlong)
            child_->Kill(SIGKILL);
    }
    fd_.reset();
    process::ExitStatus status = child_->Wait();

    // The checks go in order: a cancel first, then a changed folder (extra data, or a short stream
    // from a tool that exited well), then the tool's own failure.
    if (cancelled_)
        return errors::Fail("the write was cancelled");
    if (overlong || (failed_ && status.Success()))
        return errors::Fail("the DVD folder changed while its image was written");
    if (failed_ || (whole && !status.Success()))
        return errors::Fail("genisoimage: " + ToolMessages(staging_->LogFile()) + " (" +
                            status.Describe() + ")");
    if (!whole)
        return errors::Fail("the image was not written completely");
    return {};
}

} // namespace morvane::burnengine
