/*
 * Cuts a source into segments of about policy.seconds, each a whole number of frames long; the
 * remainder goes to the last segment.
 */
#include "segment_plan.h"

#include <algorithm>
#include <cmath>

namespace ulvex::segments {

std::vector<Segment> planSegments(int64_t samples, int32_t rate, int32_t frameSamples, const SegmentPolicy& policy) {
    // Degenerate input gives one segment, with its end clamped at 0.
    if (samples <= 0 || rate <= 0 || frameSamples <= 0) return {{0, std::max<int64_t>(samples, 0)}};
    const auto frames = static_cast<int64_t>(std::llround(policy.seconds * rate / frameSamples));
    const int64_t length = std::max<int64_t>(frames, 1) * frameSamples;
    // E.g. 30 s at 44100 Hz with 1152-sample frames: 1148 frames, or 1322496 samples. A source of
    // 3000000 samples gets 2 segments, and the second runs from 1322496 to 3000000.
    const int64_t count = std::max<int64_t>(samples / length, 1);
    std::vector<Segment> plan;
    plan.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) plan.push_back({i * length, i + 1 == count ? samples : (i + 1) * length});
    return plan;
}

}  // namespace ulvex::segments
