#pragma once

#include <cstddef>
#include <functional>

namespace ulvex::segments {

// Runs task(0) ... task(count - 1) on up to `threads` threads, each index once, the lower indices first;
// returns when all have ended. The first exception by index is rethrown after the others have ended.
void runSegments(size_t count, int threads, const std::function<void(size_t)>& task);

}  // namespace ulvex::segments
