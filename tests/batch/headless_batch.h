#pragma once

#include "batch_converter.h"
#include "conversion_settings.h"
#include "event_loop.h"
#include "fake_dialogs.h"
#include "fake_movie_host.h"
#include "file_list.h"
#include "update_timer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One batch over real files with the real codec libraries, no window: the platform is faked and the
// update timer is ticked by hand until the batch switches it off.
namespace ulvex::testing {

struct HeadlessRunResult {
    std::vector<std::string> messages;              // the texts the batch showed, in order
    bool complete = false;                          // "_root.conversionComplete" was set to "true"
    bool finished = false;                          // the timer stopped before the give-up time
    std::chrono::steady_clock::duration elapsed{};  // from starting the batch to its end (or giving up)
};

// `tick`: the pause before each tick of the timer, cut short when the batch asks for a tick at once.
// `jobs`: the workers of the work
// ahead, 0 for ULVEX_JOBS or the cores as the program takes them.
HeadlessRunResult runHeadlessBatch(
    const std::vector<std::string>& items, const ConversionSettings& settings, EventLoop& events,
    std::chrono::steady_clock::duration tick,
    std::chrono::steady_clock::duration giveUp = std::chrono::steady_clock::duration::max(), int jobs = 0);

// A timer ticked by the run's own loop: after each pause, or at once when the batch asks.
class HeadlessTimer final : public UpdateTimer {
public:
    void setEnabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    void setTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void tickSoon() override;
    // Waits for the pause or a call of tickSoon, then ticks if still on.
    void waitAndTick(std::chrono::steady_clock::duration pause);

private:
    bool enabled_ = false;
    std::function<void()> handler_;
    std::mutex mutex_;
    std::condition_variable asked_;
    bool soon_ = false;
};

// The objects of one headless batch, for tests that drive it themselves. The driver keeps the list
// and the settings by reference, as the window's: they live here. `jobs` as above.
struct HeadlessBatch {
    HeadlessBatch(const std::vector<std::string>& items, const ConversionSettings& startSettings, EventLoop& events,
                  int jobs);
    // Ticks until the timer is off, or the give-up time has passed.
    void runToTheEnd(std::chrono::steady_clock::duration tick, std::chrono::steady_clock::duration giveUp);

    FileList list;
    ConversionSettings settings;
    FakeMovieHost movie;
    FakeDialogs dialogs;
    HeadlessTimer timer;
    std::unique_ptr<BatchConverter> batch;
};

}  // namespace ulvex::testing
