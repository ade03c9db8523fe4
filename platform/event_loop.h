#pragma once

namespace ulvex {

// Lets the event loop process what is pending, so that commands (cancel among them) are handled
// in the middle of long work. Callers count their yields exactly.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    virtual void yield() = 0;

    void yield(int times) {
        for (int i = 0; i < times; ++i) yield();
    }
};

}  // namespace ulvex
