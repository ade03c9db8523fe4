#pragma once

#include "segment_plan.h"
#include "split_progress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulvex::segments {

// An MPEG source decoded into a WAV in segments, each on a worker of its own; the WAV is the one
// the decoder library writes for the same Open and Decode, byte for byte.
struct SplitDecodeJob {
    std::string mpegPath;
    std::string wavPath;  // created or replaced; the caller names it
    int32_t freq = 0;     // as the decoder library's Open: 0 keeps the source's rate
    int32_t nch = 0;      // and 0 its channels
    float gain = 1.0f;
    SegmentPolicy policy;
    int threads = 1;
};

struct SplitDecodeResult {
    int32_t status = 0;      // the decoder library's result (PELLUX_OK, ...)
    bool completed = false;  // false when cancelled or failed: the output is to be dropped
    size_t segments = 0;
    std::vector<double> segmentSeconds;  // each segment's decoding time
};

SplitDecodeResult decodeSplit(const SplitDecodeJob& job, SplitProgress& progress);

// The segments decodeSplit is likely to cut the source into, judged at once from the length
// libmpg123 tells before decoding (an estimate: decodeSplit cuts by the exact length). Empty when the
// source cannot be read.
std::vector<Segment> planDecode(const std::string& mpegPath, const SegmentPolicy& policy);

// The source's peak as the decoder library's ScanPeaks finds it, on GetPeakLevel's scale; the scan
// split like the decode.
struct SplitPeakResult {
    int32_t status = 0;
    int32_t level = 0;
};
SplitPeakResult scanPeaksSplit(const std::string& mpegPath, const SegmentPolicy& policy, int threads,
                               SplitProgress& progress);

}  // namespace ulvex::segments
