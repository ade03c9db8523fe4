#pragma once

#include "event_loop.h"

#include <functional>
#include <map>

namespace ulvex::testing {

// Counts yields and runs scheduled actions at chosen yields: this is how a test delivers a movie
// command ("cancel", say) in the middle of a conversion.
class FakeEventLoop final : public EventLoop {
public:
    using EventLoop::yield;
    void yield() override {
        ++count;
        const auto due = scheduled.find(count);
        if (due != scheduled.end()) {
            auto action = std::move(due->second);
            scheduled.erase(due);
            action();
        }
    }
    // Runs action during the k-th yield from now.
    void at(int k, std::function<void()> action) { scheduled[count + k] = std::move(action); }

    int count = 0;
    std::map<int, std::function<void()>> scheduled;
};

}  // namespace ulvex::testing
