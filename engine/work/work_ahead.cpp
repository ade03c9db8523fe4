/*
 * Adapts WorkPool to the WorkAhead interface: each start wraps the item in an ItemJob, attaches
 * the two callbacks, queues the job on the pool (at the front when `first`) and returns it to the
 * caller.
 */
#include "work_ahead.h"

#include "work_pool.h"

namespace ulvex {

namespace {

class PooledWorkAhead final : public WorkAhead {
public:
    // A count of zero or below falls back to workersFromEnvironment: for example 0 on an 8-core
    // machine without ULVEX_JOBS gives 8 workers.
    explicit PooledWorkAhead(int workers) : pool_(workers > 0 ? workers : work::WorkPool::workersFromEnvironment()) {}

    // A lone worker is kept for the item being shown, so nothing runs ahead; with 4 workers, 4
    // items may run ahead.
    int itemsAhead() const override { return pool_.workers() > 1 ? pool_.workers() : 0; }

    std::shared_ptr<work::ItemWork> start(work::ItemKind kind, const std::string& source, const std::string& target,
                                          const work::ItemSettings& settings, bool first,
                                          std::function<void()> finished, std::function<void()> blockWritten) override {
        auto job = std::make_shared<work::ItemJob>(kind, source, target, settings);
        job->setOnFinished(std::move(finished));
        job->setOnBlock(std::move(blockWritten));
        pool_.submit(job, first);
        return job;
    }

private:
    work::WorkPool pool_;
};

}  // namespace

std::unique_ptr<WorkAhead> pooledWorkAhead(int workers) {
    return std::make_unique<PooledWorkAhead>(workers);
}

}  // namespace ulvex
