/*
 * Runs item jobs on a fixed set of threads that share one mutex-guarded queue. submit adds a job
 * at either end; each worker takes the front job, records it in running_, runs it outside the lock
 * and then removes it. A running job gets the pool as its WorkerLender and may borrow idle
 * workers. Lent workers count against capacity, so no worker takes a new job while running plus
 * lent reaches the thread count. The destructor cancels everything and joins the threads.
 */
#include "work_pool.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace ulvex::work {

WorkPool::WorkPool(int workers) {
    // At least one thread is started, even when the count is 0 or negative.
    const auto count = static_cast<size_t>(std::max(workers, 1));
    // Reserved, so that a worker taking a job never allocates.
    running_.reserve(count);
    threads_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // The system gives fewer threads than asked: work with those it gave.
            if (threads_.empty()) throw;
            break;
        }
    }
    // Workers that have already started read capacity_ in their wait predicate, so it is set under
    // the lock. Until it is set it stays 0, and they take nothing.
    const std::lock_guard lock(mutex_);
    capacity_ = threads_.size();
}

WorkPool::~WorkPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Jobs cancelled but still running finish on their own; the join below waits for them.
        for (const auto& job : queue_) job->cancel();
        for (const auto& job : running_) job->cancel();
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkPool::submit(std::shared_ptr<ItemJob> job, bool first) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            job->cancel();
            return;
        }
        if (first)
            queue_.push_front(std::move(job));
        else
            queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // For example, with 4 threads, 1 running job and 2 lent workers, 1 + 2 < 4 lets this
        // worker take one more job.
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && running_.size() + lent_ < capacity_); });
        // Stopping wins even over queued jobs, which the destructor has already cancelled and
        // cleared.
        if (stopping_) return;
        std::shared_ptr<ItemJob> job = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(job);
        lock.unlock();
        // Runs unlocked so that submit, other workers and this job's own borrow and giveBack calls
        // can take the mutex.
        job->run(this);
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), job));
    }
}

int WorkPool::borrow(int most) {
    const std::lock_guard lock(mutex_);
    // Work that waits goes first.
    if (stopping_ || !queue_.empty()) return 0;
    // For example, capacity 4, 1 running and 0 lent gives 3 idle; the min keeps the subtraction
    // from wrapping when lent and running exceed capacity.
    const size_t idle = capacity_ - std::min(capacity_, running_.size() + lent_);
    const auto count = std::min(idle, static_cast<size_t>(std::max(most, 0)));
    lent_ += count;
    return static_cast<int>(count);
}

void WorkPool::giveBack(int count) {
    {
        const std::lock_guard lock(mutex_);
        // Clamped, so that returning more than was lent leaves lent_ at 0 instead of wrapping.
        lent_ -= std::min(lent_, static_cast<size_t>(std::max(count, 0)));
    }
    // notify_all, because several returned workers may each take a queued job.
    wake_.notify_all();
}

bool WorkPool::othersMayFallIdle() {
    const std::lock_guard lock(mutex_);
    // With one worker there is nobody else to lend.
    return !stopping_ && queue_.empty() && capacity_ > 1;
}

int WorkPool::workersFromEnvironment() {
    if (const char* text = std::getenv("ULVEX_JOBS")) {
        int value = 0;
        const char* end = text + std::strlen(text);
        const auto [rest, error] = std::from_chars(text, end, value);
        // The whole text must parse: "4x", " 4", "0" and "300" all fall back to the core count.
        if (error == std::errc() && rest == end && value >= 1 && value <= 256) return value;
    }
    // hardware_concurrency may report 0, and then 1 is used.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace ulvex::work
