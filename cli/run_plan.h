#pragma once

#include "cli_options.h"
#include "conversion_settings.h"

#include <string>
#include <vector>

namespace ulvex::cli {

// One source of the run and what becomes of it.
struct PlannedItem {
    enum class Step { convert, exists, failed };

    std::string source;
    std::string target;  // "" when no target could be named
    bool toMp3 = false;  // a WAV source; the others are decoded to WAV
    Step step = Step::convert;
    bool replaces = false;  // the target exists and -f was given
    std::string reason;     // why it failed
    // The run's settings with this item's output folder in them (a mirrored folder under -r -o).
    ConversionSettings settings;
};

// The sources named by the paths (folders walked with -r, in name order), each with its target by the
// window's rules, and the ones that cannot or must not be converted marked failed: no such file, a
// folder without -r, an extension that does not give the type, a target that is a source of the run,
// a target that two sources would write. Touches nothing on disk.
std::vector<PlannedItem> planRun(const RunOptions& options);

}  // namespace ulvex::cli
