/*
 * Finds MPEG video start codes (00 00 01) and reads the sequence header's fields bit by bit
 * through Bits. When a sequence extension follows directly, its high bits widen those fields.
 * StartsWithSequenceHeader only walks the start codes and answers by whichever comes first, a
 * sequence header or a picture.
 */
#include "components/videoconverter/mpeg2_sequence.h"

namespace morvane::videoconverter {
namespace {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr int kSequenceExtensionId = 1;

// Reads most significant bit first. Skip may move past the end, which Good then reports.
class Bits {
public:
    Bits(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Nothing (and Good() false) past the end.
    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (bit_ >= size_ * 8) {
                good_ = false;
                return 0;
            }
            value = (value << 1) | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        return value;
    }
    void Skip(std::size_t count) { bit_ += count; }
    [[nodiscard]] bool Good() const { return good_ && bit_ <= size_ * 8; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
    bool good_ = true;
};

// Offset of the byte after the next start code prefix (00 00 01) from `from`.
std::size_t NextStartCode(const uint8_t* data, std::size_t size, std::size_t from) {
    // The bound i + 3 < size asks for a byte after the prefix, so a found offset always points at
    // the start code's value byte; 00 00 01 B3 gives 3.
    for (std::size_t i = from; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
    return size;
}

} // namespace

std::optional<Mpeg2Sequence> FindSequenceHeader(const uint8_t* data, std::size_t size) {
    std::size_t at = NextStartCode(data, size, 0);
    while (at < size && data[at] != kSequenceHeader)
        at = NextStartCode(data, size, at);
    if (at >= size)
        return std::nullopt;
    Mpeg2Sequence s;
    Bits bits(data + at + 1, size - at - 1);
    s.width = static_cast<int>(bits.Read(12));
    s.height = static_cast<int>(bits.Read(12));
    s.aspectCode = static_cast<int>(bits.Read(4));
    s.frameRateCode = static_cast<int>(bits.Read(4));
    int64_t rate = bits.Read(18);
    bits.Skip(1); // marker
    int64_t vbv = bits.Read(10);
    bits.Skip(1); // constrained parameters
    // Each of the two quantiser-matrix flags is followed by a 64-byte matrix when set.
    if (bits.Read(1))
        bits.Skip(64 * 8);
    if (bits.Read(1))
        bits.Skip(64 * 8);
    if (!bits.Good())
        return std::nullopt;
    // The sequence extension, when there is one, comes right after.
    std::size_t next = NextStartCode(data, size, at + 1);
    if (next < size && data[next] == kExtension) {
        Bits ext(data + next + 1, size - next - 1);
        // Any other extension id leaves the header as MPEG-1, with mpeg2 false.
        if (static_cast<int>(ext.Read(4)) == kSequenceExtensionId) {
            s.mpeg2 = true;
            s.profileLevel = static_cast<int>(ext.Read(8));
            ext.Skip(1); // progressive_sequence
            s.chromaFormat = static_cast<int>(ext.Read(2));
            // The extension holds the high bits: width 720 with extension bits 0 stays 720, and
            // the rate gets 12 bits above its 18.
            s.width |= static_cast<int>(ext.Read(2)) << 12;
            s.height |= static_cast<int>(ext.Read(2)) << 12;
            rate |= static_cast<int64_t>(ext.Read(12)) << 18;
            ext.Skip(1); // marker
            vbv |= static_cast<int64_t>(ext.Read(8)) << 10;
            if (!ext.Good())
                return std::nullopt;
        }
    }
    // The rate is in 400 bit/s units and the buffer in 16384-bit units: rate 15000 gives 6,000,000
    // bit/s, and vbv 112 gives 1,835,008 bits.
    s.bitRate = rate * 400;
    s.vbvBufferBits = static_cast<int>(vbv * 16384);
    return s;
}

bool StartsWithSequenceHeader(const uint8_t* data, std::size_t size) {
    for (std::size_t at = NextStartCode(data, size, 0); at < size;
         at = NextStartCode(data, size, at)) {
        if (data[at] == kSequenceHeader)
            return true;
        // A picture start code (value 00) comes before any sequence header, so the data does not
        // start with one.
        if (data[at] == kPictureStart)
            return false;
    }
    return false;
}

} // namespace morvane::videoconverter
