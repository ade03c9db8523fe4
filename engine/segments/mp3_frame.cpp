/*
 * Reads one MPEG audio layer III frame's header and side information to learn the frame's length,
 * how many of its bytes are header, CRC and side information, how far back its main data begins
 * (the bit reservoir) and how many main data bits its granules fill. The header's version, bitrate
 * and frequency fields pick entries in the tables. A bit reader then walks the side information in
 * its fixed order. False means the bytes start with no supported layer III header or are too short
 * for its side information.
 */
#include "mp3_frame.h"

#include <array>

namespace ulvex::segments {

namespace {

// kbit/s by bitrate index: MPEG-1 layer III, and MPEG-2 and 2.5 layer III.
constexpr std::array<int, 16> kMpeg1Rates{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> kMpeg2Rates{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG-2 divides these by 2 and MPEG-2.5 by 4 (divisor below); index 3 is reserved and rejected.
constexpr std::array<int, 4> kMpeg1Frequencies{44100, 48000, 32000, 0};

// Reads the side information's bit fields from its first byte on.
class BitReader {
public:
    explicit BitReader(const unsigned char* bytes) : bytes_(bytes) {}
    // Bits come most significant first, across byte borders; the caller keeps every read within
    // the bytes it has checked.
    uint32_t take(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++position_)
            value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
        return value;
    }
    void skip(int count) { position_ += static_cast<size_t>(count); }

private:
    const unsigned char* bytes_;
    size_t position_ = 0;
};

}  // namespace

bool parseMp3Frame(const unsigned char* b, size_t size, Mp3Frame& frame) {
    // The sync word: eleven set bits across the first two bytes.
    if (size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const int version = (b[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b[1] >> 1) & 3;    // 1: layer III
    const bool crc = (b[1] & 1) == 0;
    const int bitrateIndex = b[2] >> 4;
    const int frequencyIndex = (b[2] >> 2) & 3;
    // Version 1 is reserved; bitrate index 0 (free format) and 15 have no frame length from the
    // tables.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || frequencyIndex == 3) return false;
    const bool mpeg1 = version == 3;
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int frequency = kMpeg1Frequencies[static_cast<size_t>(frequencyIndex)] / divisor;
    const int kbps = (mpeg1 ? kMpeg1Rates : kMpeg2Rates)[static_cast<size_t>(bitrateIndex)];
    const bool padding = (b[2] >> 1) & 1;
    const bool mono = (b[3] >> 6) == 3;
    const int channels = mono ? 1 : 2;
    const int granules = mpeg1 ? 2 : 1;

    frame.samples = static_cast<uint16_t>(mpeg1 ? 1152 : 576);
    // E.g. MPEG-1 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 after integer division,
    // 418 with padding.
    frame.bytes = static_cast<uint32_t>((mpeg1 ? 144 : 72) * kbps * 1000 / frequency + (padding ? 1 : 0));
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    frame.sideBytes = static_cast<uint16_t>(4 + (crc ? 2 : 0) + sideInfo);
    if (size < frame.sideBytes || frame.bytes < frame.sideBytes) return false;

    BitReader side(b + 4 + (crc ? 2 : 0));
    // main_data_begin is 9 bits in MPEG-1 and 8 in MPEG-2 and 2.5.
    frame.mainDataBegin = static_cast<uint16_t>(side.take(mpeg1 ? 9 : 8));
    // Private bits and, in MPEG-1, the four scfsi bits per channel.
    side.skip(mpeg1 ? (mono ? 5 : 3) + 4 * channels : (mono ? 1 : 2));
    uint32_t bits = 0;
    for (int granule = 0; granule < granules; ++granule) {
        for (int channel = 0; channel < channels; ++channel) {
            // part2_3_length, 12 bits for each granule and channel.
            bits += side.take(12);
            // big_values, global_gain, scalefac_compress, window switching and the rest of the
            // granule's fields: 47 bits in MPEG-1, 51 with the longer scale factor field of MPEG-2.
            side.skip(mpeg1 ? 47 : 51);
        }
    }
    frame.mainDataBits = bits;
    return true;
}

}  // namespace ulvex::segments
