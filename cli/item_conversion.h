#pragma once

#include "run_plan.h"

#include <atomic>
#include <string>

namespace ulvex::cli {

struct ItemResult {
    bool converted = false;
    std::string reason;  // why not, for the user
};

// Converts one planned item with its settings: the output is written unnamed (or hidden) in the
// target's folder and given the target's name only once complete, replacing an existing file only
// when the item says so. `cancel` stops it at its next check and leaves nothing behind; `progress`
// goes from 0 to 1. Runs on any thread; items on different threads do not share state.
ItemResult convertItem(const PlannedItem& item, const std::atomic<bool>& cancel, std::atomic<float>& progress);

}  // namespace ulvex::cli
