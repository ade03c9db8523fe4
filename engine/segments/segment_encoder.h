#pragma once

#include "encoded_segment.h"
#include "lame_mp3_format.h"
#include "segment_plan.h"
#include "split_progress.h"
#include "tag_text.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ulvex::segments {

// Frames a segment's encoder runs before its first kept frame: its filter bank, psychoacoustic model
// and bit reservoir settle on the source instead of starting from silence.
constexpr int64_t kPrerollFrames = 8;

struct SegmentJob {
    std::string wavPath;
    LameMp3Format::Settings settings;
    tags::TagMap tags;          // for the first segment's ID3v2 tag
    std::string scratchFolder;  // where the segments' frames wait to be joined
    int32_t frameSamples = 0;
};

// Encodes segment `index` of the plan on the calling thread with an encoder of its own. Throws
// AudioError; returns early, incomplete, once progress says cancelled.
EncodedSegment encodeSegment(const SegmentJob& job, const std::vector<Segment>& plan, size_t index,
                             SplitProgress& progress);

}  // namespace ulvex::segments
