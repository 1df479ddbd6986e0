// The fields of MPEG-2 program streams and DVD information files that tell a
// player what a menu is, read straight from the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace morvane::authoring::menus::test {

struct SequenceHeader {
    int width = 0, height = 0;
    int aspectCode = 0;    // 2: 4:3, 3: 16:9 (1 is square pixels, not for DVD)
    int frameRateCode = 0; // 3: 25, 4: 30000/1001
    int64_t bitRate = 0;   // bit/s (the 18-bit field times 400; 0x3FFFF is "variable")
    int64_t vbvBufferBits = 0;
};

// Every sequence header of the stream, in file order.
inline std::vector<SequenceHeader> ReadSequenceHeaders(const std::string& bytes) {
    std::vector<SequenceHeader> headers;
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i + 12 <= bytes.size(); ++i) {
        if (b(i) != 0 || b(i + 1) != 0 || b(i + 2) != 1 || b(i + 3) != 0xB3)
            continue;
        SequenceHeader h;
        h.width = (b(i + 4) << 4) | (b(i + 5) >> 4);
        h.height = ((b(i + 5) & 0x0F) << 8) | b(i + 6);
        h.aspectCode = b(i + 7) >> 4;
        h.frameRateCode = b(i + 7) & 0x0F;
        h.bitRate = int64_t{(b(i + 8) << 10) | (b(i + 9) << 2) | (b(i + 10) >> 6)} * 400;
        h.vbvBufferBits = int64_t{((b(i + 10) & 0x1F) << 5) | (b(i + 11) >> 3)} * 16 * 1024;
        headers.push_back(h);
    }
    return headers;
}

// The program mux rate (bit/s) of every MPEG-2 pack header, in file order.
inline std::vector<int64_t> ReadPackMuxRates(const std::string& bytes) {
    std::vector<int64_t> rates;
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i + 14 <= bytes.size(); i += 1) {
        if (b(i) != 0 || b(i + 1) != 0 || b(i + 2) != 1 || b(i + 3) != 0xBA ||
            (b(i + 4) & 0xC0) != 0x40)
            continue;
        rates.push_back(int64_t{(b(i + 10) << 14) | (b(i + 11) << 6) | (b(i + 12) >> 2)} * 50 * 8);
    }
    return rates;
}

// The video attributes of a titleset's information file (VTS_nn_0.IFO): of
// its menus at 0x100 and of its titles at 0x200.
struct VideoAttributes {
    int standard = -1; // 0 NTSC, 1 PAL
    int aspect = -1;   // 0 4:3, 3 16:9
};

inline std::optional<std::pair<VideoAttributes, VideoAttributes>>
ReadTitlesetVideoAttributes(const std::string& ifoPath) {
    const std::string bytes = morvane::test::ReadFile(ifoPath);
    if (bytes.size() < 0x202 || bytes.compare(0, 12, "DVDVIDEO-VTS") != 0)
        return std::nullopt;
    auto at = [&](size_t offset) {
        const auto first = static_cast<unsigned char>(bytes[offset]);
        return VideoAttributes{(first >> 4) & 3, (first >> 2) & 3};
    };
    return std::make_pair(at(0x100), at(0x200));
}

} // namespace morvane::authoring::menus::test
