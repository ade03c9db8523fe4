#pragma once

#include "update_timer.h"

#include <functional>

namespace ulvex::testing {

// A timer that ticks only when the test says so.
class FakeUpdateTimer final : public UpdateTimer {
public:
    void setEnabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    void setTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    void tick() {
        if (enabled_ && handler_) handler_();
    }
    // Ticks until the timer is switched off; false when it was still on after maxTicks.
    bool runUntilStopped(int maxTicks = 100000) {
        for (int i = 0; i < maxTicks && enabled_; ++i) tick();
        return !enabled_;
    }

private:
    bool enabled_ = false;
    std::function<void()> handler_;
};

}  // namespace ulvex::testing
