#include "run_conversions.h"

#include "item_settings.h"
#include "settings_persistence.h"
#include "temporary_output.h"
#include "work_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace ulvex::cli {

namespace {

using Step = PlannedItem::Step;

// A stored index outside its table is told of, as the window tells of it; the item's format leaves
// that part to LAME.
void tellIndicesOutOfTable(const ConversionSettings& settings, Dialogs& dialogs) {
    if (settings.mp3PresetType > 0) return;
    frequencyFromIndex(settings.mp3SamplingFreq, dialogs);
    bitrateFromIndex(settings.mp3BitRateQuality, dialogs);
}

std::string failureText(const std::vector<ConversionError>& failures) {
    std::string text;
    for (const ConversionError& f : failures) {
        if (!text.empty()) text += "; ";
        text += f.description.empty() ? "error " + std::to_string(shownNumber(f)) : f.description;
    }
    return text;
}

}  // namespace

bool runConversions(const std::vector<PlannedItem>& items, Dialogs& dialogs, int jobs, RunReport& report,
                    const std::atomic<int>& stop) {
    // Declared before the pool: the workers' finishing calls reach them until the pool has joined.
    std::mutex mutex;
    std::condition_variable changed;
    size_t finishedJobs = 0;  // under the mutex; wakes the loop below
    // The window's work ahead runs the items, each made with the settings the window would take
    // from the same options. Workers without an item of their own help a long item's segments.
    if (!items.empty()) tellIndicesOutOfTable(items.front().settings, dialogs);
    const std::unique_ptr<WorkAhead> pool = pooledWorkAhead(std::max(jobs, 1));

    std::vector<std::shared_ptr<work::ItemWork>> started(items.size());
    std::vector<std::string> notStarted(items.size());  // why an item could not be started
    // Finished outputs wait for their turn to be named: a few beyond the running ones at most.
    const size_t ahead = 2 * static_cast<size_t>(std::max(jobs, 1));
    size_t submitted = 0;
    size_t reported = 0;
    const auto startItem = [&](size_t i, bool first) {
        const PlannedItem& item = items[i];
        const auto kind = item.toMp3 ? work::ItemKind::wavToMp3 : work::ItemKind::mpegToWav;
        started[i] = pool->start(kind, item.source, item.target, work::itemSettings(item.settings), first, [&] {
            {
                const std::lock_guard lock(mutex);
                ++finishedJobs;
            }
            changed.notify_all();
        });
    };
    // An item that found no room while later items' files were about runs again alone once those
    // are gone, so that a nearly full disk gets the outputs a one-at-a-time run would write.
    std::vector<bool> ranAlone(items.size());
    std::vector<std::shared_ptr<work::ItemWork>> dropping;  // the later items' work, being cancelled
    const auto retryAlone = [&](size_t i) {
        if (ranAlone[i] || !started[i]->lackedSpace()) return false;
        const auto later = started.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        if (std::none_of(later, started.end(), [](const auto& job) { return job && job->started(); })) return false;
        for (auto job = later; job != started.end(); ++job) {
            if (!*job) continue;
            (*job)->cancel();
            dropping.push_back(std::move(*job));
        }
        std::fill(notStarted.begin() + static_cast<std::ptrdiff_t>(i) + 1, notStarted.end(), std::string());
        submitted = i + 1;
        ranAlone[i] = true;
        started[i].reset();
        return true;
    };
    const auto startRetryOnceDropped = [&] {
        if (reported >= items.size() || !ranAlone[reported] || started[reported]) return;
        if (!std::all_of(dropping.begin(), dropping.end(), [](const auto& job) { return job->finished(); })) return;
        dropping.clear();
        startItem(reported, true);
    };
    const auto submitAhead = [&] {
        // An item run again alone has nothing after it until it is reported.
        if (reported < items.size() && ranAlone[reported]) return startRetryOnceDropped();
        for (; submitted < items.size() && submitted < reported + ahead; ++submitted) {
            const PlannedItem& item = items[submitted];
            if (item.step != Step::convert) continue;
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(item.target).parent_path(), error);
            if (error) {
                notStarted[submitted] = "cannot make the output folder: " + error.message();
                continue;
            }
            startItem(submitted, false);
        }
    };
    // The item's line, its output named first; in plan order, whichever finished first.
    const auto reportItem = [&](size_t i) {
        const PlannedItem& item = items[i];
        if (item.step != Step::convert) return report.itemDone(item, item.step, item.reason);
        if (!notStarted[i].empty()) return report.itemDone(item, Step::failed, notStarted[i]);
        // Done with here: its temporary output is named or dropped now, not at the end of the run.
        const std::shared_ptr<work::ItemWork> job = std::move(started[i]);
        std::string failure = failureText(job->failures());
        if (failure.empty()) {
            try {
                // A target that appeared while the item was converted is left as the user's.
                if (job->commit(item.replaces) == work::TemporaryOutput::Commit::targetExists)
                    return report.itemDone(item, Step::exists, "");
            } catch (const std::system_error& error) {
                failure = "cannot name the output: " + error.code().message();
            }
        }
        report.itemDone(item, failure.empty() ? Step::convert : Step::failed, failure);
    };
    const auto ready = [&](size_t i) {
        if (items[i].step != Step::convert || !notStarted[i].empty()) return true;
        return started[i] && started[i]->finished();
    };

    std::unique_lock lock(mutex);
    while (reported < items.size()) {
        if (stop) break;
        lock.unlock();
        submitAhead();
        while (reported < items.size() && reported < submitted && ready(reported)) {
            const bool convert = items[reported].step == Step::convert && notStarted[reported].empty();
            if (convert && retryAlone(reported)) break;
            reportItem(reported++);
        }
        std::vector<std::pair<std::string, float>> running;
        for (size_t i = reported; i < submitted; ++i)
            if (started[i] && !started[i]->finished() && started[i]->done() > 0.0f)
                running.emplace_back(items[i].source, started[i]->done());
        report.showProgress(running);
        lock.lock();
        // The bar moves while items run; a finished item wakes the loop at once.
        if (reported < items.size())
            changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return finishedJobs > 0 || stop; });
        finishedJobs = 0;
    }
    lock.unlock();
    if (reported == items.size()) return true;
    // Interrupted: what runs stops, and nothing unfinished is named.
    for (const auto& job : started)
        if (job) job->cancel();
    return false;
}

}  // namespace ulvex::cli
