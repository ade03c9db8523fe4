/*
 * Drives the update timer with a QTimer whose timeout calls the tick handler; enabled reports
 * whether the QTimer is running.
 */
#include "qt_update_timer.h"

namespace ulvex {

QtUpdateTimer::QtUpdateTimer(int intervalMs) {
    timer_.setInterval(intervalMs);
    // Capturing this is sound because the QTimer is a member and dies with the object.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (handler_) handler_();
    });
}

void QtUpdateTimer::setEnabled(bool enabled) {
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

bool QtUpdateTimer::enabled() const {
    return timer_.isActive();
}

void QtUpdateTimer::setTickHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

}  // namespace ulvex
