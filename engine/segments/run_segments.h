#pragma once

#include "split_progress.h"

#include <cstddef>
#include <functional>

namespace ulvex::segments {

// Runs task(0) ... task(count - 1) on up to `threads` threads, each index once, the lower indices first;
// returns when all have ended. While it runs, progress.addHelper() starts one more thread on the
// indices not yet taken. The first exception by index is rethrown after the others have ended.
void runSegments(size_t count, int threads, SplitProgress& progress, const std::function<void(size_t)>& task);

}  // namespace ulvex::segments
