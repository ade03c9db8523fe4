#pragma once

#include <cstddef>
#include <cstdint>

namespace ulvex::segments {

// What the joints need to know of one MPEG audio layer III frame: its length, where its main data
// lies and how much of it there is.
struct Mp3Frame {
    uint32_t bytes = 0;          // the whole frame, header included
    uint16_t sideBytes = 0;      // header, CRC and side information: the rest is main data
    uint16_t mainDataBegin = 0;  // main data taken from before the frame (the bit reservoir), bytes
    uint32_t mainDataBits = 0;   // the frame's own main data: every granule's part2_3_length
    uint16_t samples = 0;        // per channel: 1152, or 576 below 32 kHz

    uint32_t mainDataBytes() const { return bytes - sideBytes; }
};

// The frame at the start of bytes (size of them); nullopt-like false when they do not begin with a
// layer III frame header or hold less than its header and side information.
bool parseMp3Frame(const unsigned char* bytes, size_t size, Mp3Frame& frame);

}  // namespace ulvex::segments
