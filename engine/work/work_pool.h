#pragma once

#include "item_job.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ulvex::work {

// A fixed number of worker threads running item jobs in the order they were submitted. The pool
// keeps no bound of its own: whoever submits keeps a few items ahead at most (each job holds one
// temporary file and a block of audio, never a whole file). When nothing waits, a running long item
// borrows the idle workers for its segments, when it starts and as others fall idle; they take no
// job until it gives them back, so that the machine runs no more threads than workers.
class WorkPool final : private WorkerLender {
public:
    explicit WorkPool(int workers);
    // Cancels what is queued or running and joins the workers.
    ~WorkPool() override;
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    int workers() const { return static_cast<int>(threads_.size()); }
    // `first`: before everything queued, for the item the user is waiting for.
    void submit(std::shared_ptr<ItemJob> job, bool first = false);

    // ULVEX_JOBS when it holds a whole number from 1 to 256, else the number of cores.
    static int workersFromEnvironment();

private:
    void work();
    int borrow(int most) override;
    void giveBack(int count) override;
    bool othersMayFallIdle() override;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<ItemJob>> queue_;
    std::vector<std::shared_ptr<ItemJob>> running_;
    size_t capacity_ = 0;  // the workers started, for the workers to read
    size_t lent_ = 0;      // idle workers a running job has borrowed
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace ulvex::work
