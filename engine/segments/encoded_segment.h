#pragma once

#include "mp3_frame.h"
#include "scratch_file.h"

#include <cstdint>
#include <vector>

namespace ulvex::segments {

// The frames one segment's encoder made, held in a scratch file: frames[i] is frame firstFrame + i
// of the whole stream's grid, its bytes at offsets[i].
struct EncodedSegment {
    explicit EncodedSegment(ScratchFile file) : data(std::move(file)) {}

    int64_t firstFrame = 0;
    std::vector<Mp3Frame> frames;
    std::vector<uint64_t> offsets;
    ScratchFile data;
    double seconds = 0.0;  // the time its encoder took
    // The first segment's encoder alone starts the file: its ID3v2 tag, its info frame (which the
    // joiner completes for the whole stream) and its encoder delay.
    std::vector<unsigned char> id3v2Tag;
    std::vector<unsigned char> infoFrame;
    int32_t encoderDelay = 0;

    int64_t endFrame() const { return firstFrame + static_cast<int64_t>(frames.size()); }
    const Mp3Frame& frame(int64_t index) const { return frames[static_cast<size_t>(index - firstFrame)]; }
    uint64_t offset(int64_t index) const { return offsets[static_cast<size_t>(index - firstFrame)]; }
};

}  // namespace ulvex::segments
