/*
 * Opens a source through FileIo's own I/O context rather than letting FFmpeg open the path. An
 * optional stop flag serves as FFmpeg's interrupt callback.
 */
#include "components/videoconverter/source_file.h"

namespace morvane::videoconverter {

// FFmpeg polls this while it blocks, and a nonzero result makes it give up.
int SourceFile::Interrupted(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

int SourceFile::Open(const std::string& path, const std::atomic<bool>* stop,
                     const StreamSnapshot* known) {
    // The old context is closed before io_ reopens the descriptor it reads from.
    format_.reset();
    if (const int ret = io_.OpenForReading(path, stop); ret < 0)
        return ret;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx)
        return AVERROR(ENOMEM);
    if (stop)
        ctx->interrupt_callback = {&SourceFile::Interrupted, const_cast<std::atomic<bool>*>(stop)};
    ctx->pb = io_.Context();
    // The custom-I/O flag stops FFmpeg from freeing pb, which io_ owns.
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    ffmpeg::Dictionary options;
    // What the file refers to (playlists) is read from local files only.
    options.Set("protocol_whitelist", "file");
    const int ret = avformat_open_input(&ctx, path.c_str(), nullptr, options.Out());
    if (ret < 0)
        return ret; // avformat_open_input frees ctx on failure
    format_.reset(ctx);
    if (known && known->ApplyTo(ctx))
        return 0;
    // Every stream-info failure is reported as invalid data.
    return avformat_find_stream_info(ctx, nullptr) < 0 ? AVERROR_INVALIDDATA : 0;
}

} // namespace morvane::videoconverter
