#pragma once

#include "dialogs.h"
#include "run_plan.h"
#include "run_report.h"

#include <atomic>
#include <vector>

namespace ulvex::cli {

// Converts the items marked for conversion, `jobs` at a time, each into an unnamed output that gets
// the target's name at the item's turn, and reports every item in the order of the plan. Returns
// false when `stop` was raised (by a signal): the items still running are cancelled and leave
// nothing behind. `dialogs` hears of stored MP3 settings that are out of their tables.
bool runConversions(const std::vector<PlannedItem>& items, Dialogs& dialogs, int jobs, RunReport& report,
                    const std::atomic<int>& stop);

}  // namespace ulvex::cli
