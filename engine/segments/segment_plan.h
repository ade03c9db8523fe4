#pragma once

#include <cstdint>
#include <vector>

namespace ulvex::segments {

// How long a segment is meant to be. The cuts follow from the source alone, so that any number of
// workers writes the same bytes.
struct SegmentPolicy {
    double seconds = 30.0;
    bool operator==(const SegmentPolicy&) const = default;
};

// Samples [first, end) of the source, per channel; first lies on the codec's frame grid.
struct Segment {
    int64_t first = 0;
    int64_t end = 0;
};

// The segments of a source of `samples` at `rate`, cut every policy.seconds rounded to whole frames of
// frameSamples; the last takes the rest, so an item shorter than two segments is not split.
std::vector<Segment> planSegments(int64_t samples, int32_t rate, int32_t frameSamples, const SegmentPolicy& policy);

}  // namespace ulvex::segments
