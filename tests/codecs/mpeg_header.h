#pragma once

#include <cstddef>
#include <string>

namespace ulvex::fixtures {

// The fields of one MPEG audio frame header, as a check of what an encoder wrote.
struct MpegHeader {
    bool valid = false;
    int version = 0;  // 1, 2 or 25
    int layer = 0;
    int rate = 0;
    int kbps = 0;
    bool mono = false;
    int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    size_t bytes = 0;
};

// The header at offset; invalid when there is none.
MpegHeader parseMpegHeader(const std::string& data, size_t offset);
// The header of the frame after the first (LAME's info frame): an audio frame.
MpegHeader secondFrame(const std::string& mp3);

}  // namespace ulvex::fixtures
