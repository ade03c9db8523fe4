/*
 * A BatchConverter runs over real files with faked window parts, and the test's own loop ticks the
 * update timer. HeadlessBatch owns the list, settings, fakes and timer the converter refers to.
 * runToTheEnd calls waitAndTick until the batch switches the timer off or the give-up time passes.
 * runHeadlessBatch wraps one such run and reads its outcome from the fake movie and dialogs. A
 * tickSoon call sets a flag under the mutex and wakes the waiting loop early.
 */
#include "headless_batch.h"

#include "batch_converter.h"
#include "fake_dialogs.h"
#include "fake_movie_host.h"
#include "file_list.h"

#include <memory>
#include <thread>

namespace ulvex::testing {

void HeadlessTimer::tickSoon() {
    const std::lock_guard lock(mutex_);
    soon_ = true;
    asked_.notify_one();
}

void HeadlessTimer::waitAndTick(std::chrono::steady_clock::duration pause) {
    {
        std::unique_lock lock(mutex_);
        // The wait ends when the pause runs out or when tickSoon has set the flag. Clearing the
        // flag makes one request wake one tick only.
        asked_.wait_for(lock, pause, [this] { return soon_; });
        soon_ = false;
    }
    // The handler runs outside the lock, so it can call tickSoon itself without blocking on the
    // mutex.
    if (enabled_ && handler_) handler_();
}

HeadlessBatch::HeadlessBatch(const std::vector<std::string>& items, const ConversionSettings& startSettings,
                             EventLoop& events, int jobs)
    : settings(startSettings) {
    for (const auto& item : items) list.Add(item);
    // list and settings are members built before batch, so the converter's references to them stay
    // valid for its whole life.
    batch = std::make_unique<BatchConverter>(list, settings, movie, dialogs, events, timer, pooledWorkAhead(jobs));
}

void HeadlessBatch::runToTheEnd(std::chrono::steady_clock::duration tick, std::chrono::steady_clock::duration giveUp) {
    const auto start = std::chrono::steady_clock::now();
    while (timer.enabled() && std::chrono::steady_clock::now() - start <= giveUp) timer.waitAndTick(tick);
}

HeadlessRunResult runHeadlessBatch(const std::vector<std::string>& items, const ConversionSettings& settings,
                                   EventLoop& events, std::chrono::steady_clock::duration tick,
                                   std::chrono::steady_clock::duration giveUp, int jobs) {
    HeadlessBatch run(items, settings, events, jobs);
    HeadlessRunResult result;
    const auto start = std::chrono::steady_clock::now();
    run.batch->startConversion();
    run.runToTheEnd(tick, giveUp);
    result.elapsed = std::chrono::steady_clock::now() - start;
    // A timer still on means the give-up time ended the run, not the batch.
    result.finished = !run.timer.enabled();
    result.complete = run.movie.variables["_root.conversionComplete"] == "true";
    for (const auto& shown : run.dialogs.messages) result.messages.push_back(shown.text);
    return result;
}

}  // namespace ulvex::testing
