#pragma once

#include "mpeg_reader.h"
#include "scratch_file.h"
#include "segment_plan.h"
#include "split_progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::segments {

// The source as the survey found it and the output asked for.
struct DecodeFormat {
    pellux::MpegReader::FrameIndex frames;  // the whole source's, for exact seeks
    long inRate = 0;
    int inChannels = 0;
    long outRate = 0;
    int outChannels = 0;
    float gain = 1.0f;
};

// What one segment's decoder made: the WAV's 16-bit samples of its part in a scratch file (none when
// only the peak was asked for) and the peak of the decoded samples of its part, before the gain.
struct DecodedSegment {
    std::optional<ScratchFile> pcm;
    float peak = 0.0f;
    int32_t status = 0;  // the decoder library's result
    double seconds = 0.0;
};

// Decodes segment `index` of the plan on the calling thread with a decoder of its own, started where
// its output is exactly what a decode from the start gives at that place. scratchFolder empty: the
// peak only. Returns early once progress says cancelled.
DecodedSegment decodeSegment(const std::string& mpegPath, const DecodeFormat& format, const std::string& scratchFolder,
                             const std::vector<Segment>& plan, size_t index, SplitProgress& progress);

}  // namespace ulvex::segments
