#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ulvex {

// Turns SIGTERM and SIGINT into a call of the handler from the event loop: the signal handler
// itself only writes a byte into a pipe. One instance per process.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> handler);
    ~TerminationSignals() override;

private:
    std::function<void()> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ulvex
