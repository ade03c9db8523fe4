/*
 * Reads the four-byte MPEG audio frame header at a given offset into an MpegHeader and accepts
 * only Layer III frames. A header comes back invalid, with every field at its default, when the
 * data is too short, the sync bits are missing or a field holds a reserved value. secondFrame adds
 * the first frame's computed length to reach the header that follows it.
 */
#include "mpeg_header.h"

#include <array>

namespace ulvex::fixtures {

MpegHeader parseMpegHeader(const std::string& data, size_t offset) {
    MpegHeader h;
    // Guards the four reads through b, so offset may point anywhere, including past the end.
    if (offset + 4 > data.size()) return h;
    const auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[offset + i])); };
    // Sync is eleven set bits: all of byte 0 and the top three bits of byte 1.
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return h;
    const unsigned versionBits = (b(1) >> 3) & 3;
    const unsigned layerBits = (b(1) >> 1) & 3;
    const unsigned bitrateIndex = b(2) >> 4;
    const unsigned rateIndex = (b(2) >> 2) & 3;
    // Version bits 1 and rate index 3 are reserved, bitrate index 0 is free format and 15 is
    // invalid, and layer bits 1 mean Layer III; any of these returns h still invalid.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 3;
    constexpr std::array<int, 3> kRates1{44100, 48000, 32000};
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them, so index 1 gives 48000, 24000 or
    // 12000.
    h.rate = kRates1[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    constexpr std::array<int, 15> kBitrates1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    constexpr std::array<int, 15> kBitrates2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    h.kbps = (h.version == 1 ? kBitrates1 : kBitrates2)[bitrateIndex];
    h.mode = static_cast<int>(b(3) >> 6);
    h.mono = h.mode == 3;
    const size_t padding = (b(2) >> 1) & 1;
    // Integer division truncates. MPEG-1 at 128 kbps and 44100 Hz gives 144*128000/44100 = 417, or
    // 418 with the padding bit set.
    h.bytes = static_cast<size_t>((h.version == 1 ? 144 : 72) * h.kbps * 1000 / h.rate) + padding;
    h.valid = true;
    return h;
}

MpegHeader secondFrame(const std::string& mp3) {
    const MpegHeader first = parseMpegHeader(mp3, 0);
    // An invalid first header is returned as is, since its bytes of 0 would only re-read offset 0.
    return first.valid ? parseMpegHeader(mp3, first.bytes) : first;
}

}  // namespace ulvex::fixtures
