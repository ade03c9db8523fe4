#include "run_conversions.h"

#include "item_job.h"
#include "lame_mp3_format.h"
#include "settings_persistence.h"
#include "sndfile_lame_audio_file.h"
#include "temporary_output.h"
#include "work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace ulvex::cli {

namespace {

using Step = PlannedItem::Step;

// Everything of the settings that shapes an output's bytes, the MP3 format as the window hands it
// to its writer.
work::ItemSettings itemSettings(const ConversionSettings& settings, Dialogs& dialogs) {
    LameMp3Format format;
    SndfileLameAudioFile writer;
    applyMp3Settings(settings, format, writer, dialogs);
    work::ItemSettings snapshot;
    snapshot.wavDecodeToCD = settings.wavDecodeToCD;
    snapshot.wavNormalize = settings.wavNormalize;
    snapshot.wavNormalizeValue = settings.wavNormalizeValue;
    snapshot.mp3 = format.settings();
    return snapshot;
}

std::string failureText(const std::vector<work::ItemFailure>& failures) {
    std::string text;
    for (const work::ItemFailure& f : failures) {
        if (!text.empty()) text += "; ";
        text += f.description.empty() ? "error " + std::to_string(f.number) : f.description;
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
    // No more threads than items to convert.
    const auto toConvert = std::count_if(items.begin(), items.end(), [](auto& i) { return i.step == Step::convert; });
    work::WorkPool pool(static_cast<int>(std::clamp<std::ptrdiff_t>(toConvert, 1, jobs)));

    std::vector<std::shared_ptr<work::ItemJob>> started(items.size());
    std::vector<std::string> notStarted(items.size());  // why an item could not be started
    // Finished outputs wait for their turn to be named: a few beyond the running ones at most.
    const size_t ahead = 2 * static_cast<size_t>(jobs);
    size_t submitted = 0;
    size_t reported = 0;
    const auto submitAhead = [&] {
        for (; submitted < items.size() && submitted < reported + ahead; ++submitted) {
            const PlannedItem& item = items[submitted];
            if (item.step != Step::convert) continue;
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(item.target).parent_path(), error);
            if (error) {
                notStarted[submitted] = "cannot make the output folder: " + error.message();
                continue;
            }
            auto job =
                std::make_shared<work::ItemJob>(item.toMp3 ? work::ItemKind::wavToMp3 : work::ItemKind::mpegToWav,
                                                item.source, item.target, itemSettings(item.settings, dialogs));
            job->setOnFinished([&] {
                {
                    const std::lock_guard lock(mutex);
                    ++finishedJobs;
                }
                changed.notify_all();
            });
            pool.submit(job);
            started[submitted] = std::move(job);
        }
    };
    // The item's line, its output named first; in plan order, whichever finished first.
    const auto reportItem = [&](size_t i) {
        const PlannedItem& item = items[i];
        if (item.step != Step::convert) return report.itemDone(item, item.step, item.reason);
        if (!notStarted[i].empty()) return report.itemDone(item, Step::failed, notStarted[i]);
        work::ItemJob& job = *started[i];
        std::string failure = failureText(job.failures());
        if (failure.empty()) {
            try {
                if (job.commit(item.replaces) == work::TemporaryOutput::Commit::targetExists)
                    return report.itemDone(item, Step::exists, "");
            } catch (const std::system_error& error) {
                failure = "cannot name the output: " + error.code().message();
            }
        }
        started[i].reset();
        report.itemDone(item, failure.empty() ? Step::convert : Step::failed, failure);
    };
    const auto ready = [&](size_t i) {
        return items[i].step != Step::convert || !notStarted[i].empty() || started[i]->finished();
    };

    std::unique_lock lock(mutex);
    while (reported < items.size()) {
        if (stop) break;
        lock.unlock();
        submitAhead();
        while (reported < items.size() && reported < submitted && ready(reported)) reportItem(reported++);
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
