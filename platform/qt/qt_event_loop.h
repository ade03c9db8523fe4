/*
 * Qt event loop; the using-declaration keeps the base's other yield overloads visible.
 */
#pragma once

#include "event_loop.h"

namespace ulvex {

class QtEventLoop final : public EventLoop {
public:
    using EventLoop::yield;
    void yield() override;
};

}  // namespace ulvex
