/*
 * Runs tasks by index on the calling thread plus helper threads. More helpers can join while the
 * run lasts, through the progress object's helper entry. All threads draw indices from one atomic
 * counter and store any exception in that index's slot. After the caller's own loop ends, the
 * entry is cleared, the run is closed and its threads are joined. Only then is the lowest-indexed
 * failure rethrown.
 */
#include "run_segments.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ulvex::segments {

namespace {

// The indices handed out in order to whichever thread asks next; threads may join until the run
// is closed.
class SegmentRun final : public HelperEntry {
public:
    SegmentRun(size_t count, const std::function<void(size_t)>& task) : count_(count), task_(task) {
        failures_.resize(count);
    }

    void work() {
        // The post-increment on the atomic hands each index to exactly one thread, in rising
        // order.
        for (size_t i = next_++; i < count_; i = next_++) {
            try {
                task_(i);
            } catch (...) {
                failures_[i] = std::current_exception();
            }
        }
    }

    bool wanted() const override { return next_ < count_; }

    bool add() override {
        const std::lock_guard lock(mutex_);
        if (closed_ || next_ >= count_) return false;
        try {
            // A thread that cannot be created only means one helper fewer; the work still gets
            // done.
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // No thread joins from now on; returns once every thread has ended.
    void closeAndJoin() {
        std::vector<std::jthread> threads;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            threads = std::move(threads_);
        }
        // The jthreads join here, after the lock is released, so an add() racing with the close
        // returns at once instead of waiting for the joins.
        threads.clear();
    }

    void rethrowFirstFailure() const {
        for (const std::exception_ptr& failure : failures_)
            if (failure) std::rethrow_exception(failure);
    }

private:
    const size_t count_;
    // Held by reference: the task must outlive the run, as runSegments' parameter does.
    const std::function<void(size_t)>& task_;
    std::vector<std::exception_ptr> failures_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::vector<std::jthread> threads_;
    bool closed_ = false;
};

}  // namespace

void runSegments(size_t count, int threads, SplitProgress& progress, const std::function<void(size_t)>& task) {
    SegmentRun run(count, task);
    // The caller counts as one thread. E.g. count 5 and threads 8: min(5, 8) - 1 = 4 helpers. With
    // count 0 there are none.
    const size_t helpers = std::min(count, static_cast<size_t>(std::max(threads, 1))) - (count > 0 ? 1 : 0);
    for (size_t i = 0; i < helpers; ++i) run.add();
    {
        // Joining ends with the run, however it ends.
        struct Entry {
            SplitProgress& progress;
            // Runs before closeAndJoin, so progress cannot add threads to a run that is being
            // closed.
            ~Entry() { progress.setHelperEntry(nullptr); }
        } entry{progress};
        progress.setHelperEntry(&run);
        run.work();
    }
    run.closeAndJoin();
    run.rethrowFirstFailure();
}

}  // namespace ulvex::segments
