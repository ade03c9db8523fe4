#pragma once

#include <functional>

namespace ulvex {

// The window's periodic timer (300 ms) that polls the decoder.
class UpdateTimer {
public:
    virtual ~UpdateTimer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setTickHandler(std::function<void()> handler) = 0;
    // From any thread: one tick as soon as the event loop runs, if the timer is still on then.
    virtual void tickSoon() {}
};

}  // namespace ulvex
