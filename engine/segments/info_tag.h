#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ulvex::segments {

// What the info frame at the front says of the whole stream behind it.
struct StreamSummary {
    uint32_t frames = 0;  // audio frames, the info frame not counted
    uint32_t bytes = 0;   // the info frame and the audio frames
    int32_t padding = 0;  // samples after the source's last one
    uint16_t musicCrc = 0;
    std::array<uint8_t, 100> toc{};  // seek table: byte position per percent of the duration, of 256
};

// CRC-16 as LAME's tag uses it (polynomial 0x8005, bits reflected), continued from crc.
uint16_t crc16(const unsigned char* bytes, size_t count, uint16_t crc = 0);

// Rewrites the Xing/Info and LAME fields of a LAME info frame for the stream summed up: frame and
// byte counts, seek table, padding, music length and both CRCs. Throws AudioError when the frame is
// not one LAME wrote.
void completeInfoFrame(std::vector<unsigned char>& frame, const StreamSummary& stream);

}  // namespace ulvex::segments
