#pragma once

#include "lame_mp3_format.h"
#include "segment_plan.h"
#include "split_progress.h"
#include "tag_text.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ulvex::segments {

// A WAV to encode into an MP3 in segments, each on a worker of its own.
struct SplitEncodeJob {
    std::string wavPath;
    LameMp3Format::Settings settings;
    tags::TagMap tags;          // text fields for the ID3v2 tag, as the file writer takes them
    int outputFd = -1;          // written from offset 0 on; the caller names and syncs the file
    std::string scratchFolder;  // the output's folder: the segments wait there, nameless
    SegmentPolicy policy;
    int threads = 1;
};

struct SplitEncodeResult {
    bool completed = false;              // false when cancelled: the output is to be dropped
    size_t segments = 0;                 // 1 when the item was not split
    std::vector<double> segmentSeconds;  // each segment's encoding time
};

// Encodes the WAV into one MP3 stream: an ID3v2 tag when there are fields, one info frame for the
// whole stream, and the segments' frames joined. The bytes depend on the source and the settings
// only, never on the number of threads. Throws AudioError.
SplitEncodeResult encodeSplit(const SplitEncodeJob& job, SplitProgress& progress);

// The segments encodeSplit cuts the WAV into with these settings: one when the item stays whole.
// Throws AudioError when the WAV cannot be read.
std::vector<Segment> planEncode(const std::string& wavPath, const LameMp3Format::Settings& settings,
                                const SegmentPolicy& policy);

}  // namespace ulvex::segments
