// ulvex-convert: the converter without its window, for folders, scripts and ssh sessions.
#include "cli_options.h"
#include "custom_registry.h"
#include "run_conversions.h"
#include "run_plan.h"
#include "run_report.h"
#include "settings_persistence.h"
#include "temporary_output.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

using namespace ulvex;
using namespace ulvex::cli;

constexpr int kExitFailures = 1;
constexpr int kExitUsage = 2;

std::atomic<int> stopSignal{0};

extern "C" void onStopSignal(int number) {
    // A second Ctrl+C does not wait for the workers: unnamed outputs vanish with the process, and
    // hidden ones (where the file system has no unnamed files) are removed here.
    if (stopSignal.exchange(number) != 0) {
        work::TemporaryOutput::removeHiddenOutputsNow();
        _exit(128 + number);
    }
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

// The store's own complaints ("Incorrect Format:", an index outside its table) have no window
// here: they go to stderr like every other diagnostic.
class StderrDialogs final : public Dialogs {
public:
    MessageAnswer messageBox(const std::string& text, const std::string&, MessageButtons buttons,
                             MessageIcon) override {
        std::cerr << "ulvex-convert: " << text << '\n';
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    std::string showOpen(const OpenFileRequest&) override { return ""; }
    std::string pickFolder(const std::string&, const std::string&) override { return ""; }
};

// A full disk or a closed pipe must not pass for success.
int outputWritten() {
    std::cout.flush();
    if (std::cout) return 0;
    std::cerr << "ulvex-convert: write error\n";
    return kExitFailures;
}

int defaultJobs() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int main(int argc, char** argv) {
    StderrDialogs dialogs;
    ConversionSettings stored;
    {
        CustomRegistry registry(dialogs, "Ulvex Converter");
        readSettings(registry, stored);
    }
    ParseResult parsed = parseArguments(argc, argv, stored);
    switch (parsed.action) {
        case ParseAction::help:
            std::cout << helpText(stored, defaultJobs());
            return outputWritten();
        case ParseAction::version:
            std::cout << versionText();
            return outputWritten();
        case ParseAction::usageError:
            if (!parsed.error.empty()) std::cerr << "ulvex-convert: " << parsed.error << '\n';
            std::cerr << "Try 'ulvex-convert --help' for more information.\n";
            return kExitUsage;
        case ParseAction::run:
            break;
    }
    RunOptions& options = parsed.options;
    catchStopSignals();

    const std::vector<PlannedItem> items = planRun(options);
    const bool terminal = isatty(STDOUT_FILENO) && !options.dryRun;
    RunReport report(terminal ? RunReport::Mode::bar : RunReport::Mode::lines, options.quiet, options.dryRun,
                     items.size());
    if (options.dryRun) {
        for (const PlannedItem& item : items) report.itemDone(item, item.step, item.reason);
        report.finish(false);
        return report.failures() ? kExitFailures : 0;
    }
    const bool complete =
        runConversions(items, dialogs, options.jobs > 0 ? options.jobs : defaultJobs(), report, stopSignal);
    report.finish(!complete);
    if (!complete) return 128 + stopSignal.load();
    return report.failures() ? kExitFailures : 0;
}
