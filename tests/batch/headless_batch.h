#pragma once

#include "conversion_settings.h"
#include "event_loop.h"

#include <chrono>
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

// `tick`: the pause before each tick of the timer. The MP3 settings are applied as the program does
// before a batch; the decoder works on its own thread and reports through `events`.
HeadlessRunResult runHeadlessBatch(
    const std::vector<std::string>& items, const ConversionSettings& settings, EventLoop& events,
    std::chrono::steady_clock::duration tick,
    std::chrono::steady_clock::duration giveUp = std::chrono::steady_clock::duration::max());

}  // namespace ulvex::testing
