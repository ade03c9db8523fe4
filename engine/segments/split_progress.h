#pragma once

#include <atomic>
#include <cstdint>

namespace ulvex::segments {

// Shared by the segments of one item: the caller reads how far they have got together and may stop
// them all.
struct SplitProgress {
    std::atomic<int64_t> samplesDone{0};  // of the source's samples per channel
    std::atomic<bool> cancelled{false};
};

}  // namespace ulvex::segments
