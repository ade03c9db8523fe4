#pragma once

#include "run_plan.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace ulvex::cli {

// What the run tells its user. Not on a terminal: one line per file in the order of the run,
// "converted|exists|failed SOURCE -> TARGET", failures with their reason on stderr, and a summary.
// On a terminal: one progress bar for the run, a line per failure above it, and the summary.
// Called from one thread only.
class RunReport {
public:
    enum class Mode { lines, bar };

    RunReport(Mode mode, bool quiet, bool dryRun, size_t total);

    // An item is over: converted (or, in a dry run, would be), left as existing, or failed.
    void itemDone(const PlannedItem& item, PlannedItem::Step result, const std::string& reason);
    // Redraws the bar: the items being converted (their sources and how far each is).
    void showProgress(const std::vector<std::pair<std::string, float>>& running);
    // Ends the bar and prints the summary line.
    void finish(bool interrupted);

    size_t failures() const { return failed_; }

    // The terminal's width, or 80.
    static int terminalWidth();

private:
    void clearBar();
    void line(FILE* stream, const std::string& text);

    Mode mode_;
    bool quiet_;
    bool dryRun_;
    size_t total_;
    size_t done_ = 0;
    size_t converted_ = 0;
    size_t existing_ = 0;
    size_t failed_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// mm:ss, or h:mm:ss from an hour on; locale-free.
std::string clockText(std::chrono::seconds duration);

}  // namespace ulvex::cli
