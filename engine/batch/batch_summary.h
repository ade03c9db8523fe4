#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// What became of the items of one batch, told to the movie before its end so that the finished page
// can say it: written (an output completed), kept (the user would not have an existing file
// replaced), failed (a missing source, or an error that was reported).
struct BatchTally {
    int32_t written = 0;
    int32_t kept = 0;
    int32_t failed = 0;

    // "written=N;kept=N;failed=N;folder=PATH"; the folder comes last, as a path may hold ';' and '='.
    std::string summaryText(const std::string& folder) const {
        return "written=" + std::to_string(written) + ";kept=" + std::to_string(kept) +
               ";failed=" + std::to_string(failed) + ";folder=" + folder;
    }
};

}  // namespace ulvex
