// The sequence header (and sequence extension) of an MPEG video stream:
// what decides whether the stream can go onto a DVD unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morvane::videoconverter {

struct Mpeg2Sequence {
    int width = 0;
    int height = 0;
    int aspectCode = 0;    // 2 = 4:3, 3 = 16:9
    int frameRateCode = 0; // 3 = 25, 4 = 30000/1001
    int64_t bitRate = 0;   // bit/s as stated (the peak for a variable rate)
    int vbvBufferBits = 0;
    bool mpeg2 = false;   // a sequence extension follows (else MPEG-1)
    int profileLevel = 0; // profile_and_level_indication
    int chromaFormat = 0; // 1 = 4:2:0
};

// The first sequence header in `data` (an elementary stream or one
// packet of it); nothing when there is none or it is cut off.
[[nodiscard]] std::optional<Mpeg2Sequence> FindSequenceHeader(const uint8_t* data,
                                                              std::size_t size);

// True when `data` holds a sequence header before its first picture.
[[nodiscard]] bool StartsWithSequenceHeader(const uint8_t* data, std::size_t size);

} // namespace morvane::videoconverter
