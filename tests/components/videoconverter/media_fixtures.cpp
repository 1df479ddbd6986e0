/*
 * Runs the helper programs the tests need, generates and caches their inputs, and reads converted
 * files back. RunTool is the only way out to a process: it spawns a program from PATH and captures
 * its standard output and error through a pipe, and Generated and AuthorDisc build on it for
 * ffmpeg and dvdauthor. ReadFacts, MeanColour and MediaDuration each open the file with
 * libavformat on their own and release it before returning. WaitForEnd polls a Transcoder until it
 * stops running.
 */
#include "media_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

// The process environment, copied whole into each spawned program.
extern char** environ;

namespace morvane::videoconverter::testing {

namespace fs = std::filesystem;

// Both ends of the pipe are close-on-exec, so the child holds only the copies placed on
// descriptors 1 and 2. Standard input is /dev/null, so a program that reads it never waits. If the
// pipe or the spawn fails, the result keeps exit code -1 and empty output.
ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    ToolResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    // Extra entries are appended after the inherited ones, not merged, so a name that is already
    // set appears twice.
    for (const std::string& e : env)
        envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return result;
    }
    char buf[4096];
    ssize_t n;
    // All output is drained before waitpid, so a child that writes more than the pipe holds cannot
    // block waiting for a reader.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal maps to 128 plus the signal number, as shells report it: a child killed by
    // SIGKILL (9) gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The folder sits under MORVANE_BINARY_DIR/tests when that variable is set, else in the system
// temporary folder. It is created on every call, so callers can write straight into it.
std::string MediaFolder() {
    const char* binary = std::getenv("MORVANE_BINARY_DIR");
    const fs::path base = binary ? fs::path(binary) / "tests" : fs::temp_directory_path();
    const fs::path dir = base / "videoconverter-media";
    fs::create_directories(dir);
    return dir.string();
}

std::string Generated(const std::string& name, const std::vector<std::string>& ffmpegArgs) {
    // The name carries a digest of the arguments, so a changed recipe never
    // finds an old file.
    std::string recipe;
    for (const std::string& a : ffmpegArgs)
        recipe += a + '\n';
    char digest[20];
    // std::hash of the joined arguments, written as at most 16 hex digits padded with zeros; 20
    // bytes hold them and the terminator. h264_aac.mp4 becomes h264_aac-<digest>.mp4.
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(recipe));
    const fs::path plain(name);
    const fs::path target = fs::path(MediaFolder()) /
                            (plain.stem().string() + "-" + digest + plain.extension().string());
    // An existing file is taken as complete, since a finished file only appears there by rename.
    if (fs::exists(target))
        return target.string();
    // Written under a private name and renamed, so tests running at the same
    // time never see half a file.
    const fs::path temporary = fs::path(MediaFolder()) / (".tmp-" + std::to_string(::getpid()) +
                                                          "-" + target.filename().string());
    // -nostdin keeps ffmpeg off standard input, and -v error limits the captured output to errors.
    // -y lets it overwrite a temporary left by an earlier run with the same process id.
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), ffmpegArgs.begin(), ffmpegArgs.end());
    argv.push_back(temporary.string());
    const ToolResult r = RunTool(argv);
    EXPECT_EQ(r.exitCode, 0) << "generating " << name << " failed:\n" << r.output;
    std::error_code ec;
    // Rename errors go to ec and are dropped. The target path is returned either way, and the
    // EXPECT above is what reports a failed generation.
    fs::rename(temporary, target, ec);
    return target.string();
}

// The process id keeps parallel test processes apart, and the counter separates calls within one
// process. remove_all first clears a folder left by an earlier process with the same id.
std::string FreshFolder(const std::string& tag) {
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("vc-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

namespace {

// Finds the first MPEG-2 sequence header, start code 00 00 01 B3, in one packet. After the start
// code come 12 bits of width and 12 of height, so the high four bits of the eighth byte are the
// aspect code. The bound keeps that byte inside the packet, and 0 means no header was found.
int AspectCodeOf(const AVPacket* pkt) {
    for (int i = 0; i + 7 < pkt->size; ++i)
        if (pkt->data[i] == 0 && pkt->data[i + 1] == 0 && pkt->data[i + 2] == 1 &&
            pkt->data[i + 3] == 0xB3)
            return pkt->data[i + 7] >> 4;
    return 0;
}

} // namespace

// Opens and probes the file, then reads every packet once to total the durations and find the
// timestamps, the aspect code and the group lengths. When the file cannot be opened or probed,
// readable stays false and everything else stays empty.
FileFacts ReadFacts(const std::string& path) {
    FileFacts facts;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return facts;
    }
    facts.readable = true;
    facts.format = ctx->iformat->name;
    if (ctx->start_time != AV_NOPTS_VALUE)
        facts.start = static_cast<double>(ctx->start_time) / AV_TIME_BASE;
    // Keyed by stream index and filled only for audio and video, so packets of other streams fall
    // through the find below.
    std::map<int, StreamFacts> streams;
    std::map<int, int> sinceKey;
    std::map<int, double> first;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* p = ctx->streams[i]->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO && p->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        StreamFacts s;
        s.codec = avcodec_get_name(p->codec_id);
        s.width = p->width;
        s.height = p->height;
        s.frameRateNum = ctx->streams[i]->r_frame_rate.num;
        s.frameRateDen = ctx->streams[i]->r_frame_rate.den;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->format >= 0)
            s.pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        // A start far above any real time. The first timestamped packet lowers it, and it is reset
        // to 0 below if none came.
        s.start = 1e30;
        streams[static_cast<int>(i)] = s;
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        auto it = streams.find(pkt->stream_index);
        if (it != streams.end()) {
            const AVStream* st = ctx->streams[pkt->stream_index];
            const double tb = av_q2d(st->time_base);
            StreamFacts& s = it->second;
            // A video packet without a duration counts as one frame at the stream's rate:
            // 30000/1001 gives 1001/30000, about 0.0334 s.
            double duration = pkt->duration * tb;
            if (duration <= 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                s.frameRateNum > 0)
                duration = static_cast<double>(s.frameRateDen) / s.frameRateNum;
            s.length += duration;
            // In a program stream not every packet carries a timestamp.
            if (pkt->pts != AV_NOPTS_VALUE) {
                s.start = std::min(s.start, pkt->pts * tb);
                s.end = std::max(s.end, pkt->pts * tb + duration);
            }
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // Only the first header found counts; packets are scanned only while none has been
                // found.
                if (facts.mpeg2AspectCode == 0)
                    facts.mpeg2AspectCode = AspectCodeOf(pkt);
                int& run = sinceKey[pkt->stream_index];
                // A key packet starts a new run at 1 and each other picture adds one. Key, P, P,
                // key gives runs 1, 2, 3, 1 and maxGop 3.
                run = (pkt->flags & AV_PKT_FLAG_KEY) ? 1 : run + 1;
                s.maxGop = std::max(s.maxGop, run);
            }
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    // std::map visits the streams in index order, so video and audio keep their order in the file.
    for (auto& [index, s] : streams) {
        if (s.start > 1e29)
            s.start = 0;
        if (ctx->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            facts.video.push_back(s);
        else
            facts.audio.push_back(s);
    }
    avformat_close_input(&ctx);
    return facts;
}

// Decodes only the first picture of the best video stream, feeding packets until one comes out; a
// final empty packet drains a picture the decoder held back at end of file. The mean is taken only
// for YUV420P pictures; otherwise all three values stay -1.
Colour MeanColour(const std::string& path, int x, int y, int width, int height) {
    Colour c;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return c;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(ctx, nullptr) >= 0
                          ? av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                          : -1;
    if (index >= 0) {
        const AVCodec* codec = avcodec_find_decoder(ctx->streams[index]->codecpar->codec_id);
        dec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec, ctx->streams[index]->codecpar);
        bool got = false;
        if (avcodec_open2(dec, codec, nullptr) >= 0) {
            while (!got && av_read_frame(ctx, pkt) >= 0) {
                if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0)
                    got = avcodec_receive_frame(dec, frame) == 0;
                av_packet_unref(pkt);
            }
            if (!got && avcodec_send_packet(dec, nullptr) >= 0)
                got = avcodec_receive_frame(dec, frame) == 0;
        }
        if (got && frame->format == AV_PIX_FMT_YUV420P) {
            double sy = 0, su = 0, sv = 0;
            int n = 0;
            for (int row = y; row < y + height; ++row)
                for (int col = x; col < x + width; ++col) {
                    sy += frame->data[0][row * frame->linesize[0] + col];
                    // The chroma planes are half size both ways, so the pixel at (col, row) reads
                    // its chroma at (col/2, row/2).
                    su += frame->data[1][(row / 2) * frame->linesize[1] + col / 2];
                    sv += frame->data[2][(row / 2) * frame->linesize[2] + col / 2];
                    ++n;
                }
            c = {sy / n, su / n, sv / n};
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    // Everything is released on every path, including when no stream or decoder was found.
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return c;
}

// Zero when the file cannot be opened or probed, or reports no positive duration.
double MediaDuration(const std::string& path) {
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return 0.0;
    double d = 0.0;
    if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->duration > 0)
        d = static_cast<double>(ctx->duration) / AV_TIME_BASE;
    avformat_close_input(&ctx);
    return d;
}

// dvdauthor takes the TV system from VIDEO_FORMAT. The first run adds the title and the second
// writes the table of contents into the same folder. A failed title step is returned as is,
// without the second run.
ToolResult AuthorDisc(const std::string& mpeg, bool pal, const std::string& folder) {
    const std::string env = std::string("VIDEO_FORMAT=") + (pal ? "PAL" : "NTSC");
    ToolResult title = RunTool({"dvdauthor", "-o", folder, "-t", "-f", mpeg}, {env});
    if (title.exitCode != 0)
        return title;
    ToolResult toc = RunTool({"dvdauthor", "-o", folder, "-T"}, {env});
    toc.output = title.output + toc.output;
    return toc;
}

// There is no time limit: it returns the first progress whose state is not Running, and only
// running readings go to seen.
Transcoder::Progress WaitForEnd(Transcoder& t, std::vector<double>* seen) {
    for (;;) {
        Transcoder::Progress p = t.CurrentProgress();
        if (p.state != Transcoder::State::Running)
            return p;
        if (seen)
            seen->push_back(p.processed);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace morvane::videoconverter::testing
