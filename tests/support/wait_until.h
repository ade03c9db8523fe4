#pragma once

#include <chrono>
#include <thread>

namespace ulvex::testing {

// Polls until condition() holds; false when it still does not after the limit. The limit is for a
// hang, not a speed check: keep it generous, the machine may be busy.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ulvex::testing
