/*
 * Qt update timer with a 300 ms default interval; the QTimer and the handler live inside the
 * object.
 */
#pragma once

#include "update_timer.h"

#include <QTimer>

namespace ulvex {

class QtUpdateTimer final : public UpdateTimer {
public:
    // The interval is fixed here; setEnabled only starts or stops the timer.
    explicit QtUpdateTimer(int intervalMs = 300);
    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void setTickHandler(std::function<void()> handler) override;
    void tickSoon() override;

private:
    QTimer timer_;
    std::function<void()> handler_;
};

}  // namespace ulvex
