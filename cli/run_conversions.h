#pragma once

#include "run_plan.h"
#include "run_report.h"

#include <atomic>
#include <vector>

namespace ulvex::cli {

// Converts the items marked for conversion, `jobs` at a time, and reports every item in the order
// of the plan. Returns false when `stop` was raised (by a signal): the items still running are
// cancelled and leave nothing behind.
bool runConversions(const std::vector<PlannedItem>& items, int jobs, RunReport& report, const std::atomic<int>& stop);

}  // namespace ulvex::cli
