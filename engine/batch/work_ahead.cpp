/*
 * Adapts a work pool to the WorkAhead interface. snapshot copies the WAV settings, plus the LAME
 * settings when the format is a LameMp3Format. start builds an ItemJob for one item, attaches the
 * two callbacks, and submits it to the pool. pooledWorkAhead is the only way to create one.
 */
#include "work_ahead.h"

#include "lame_mp3_format.h"
#include "work_pool.h"

namespace ulvex {

namespace {

class PooledWorkAhead final : public WorkAhead {
public:
    // A worker count of zero or below is replaced by the count the pool reads from the
    // environment.
    PooledWorkAhead(int workers, const Mp3Format* format)
        : pool_(workers > 0 ? workers : work::WorkPool::workersFromEnvironment()), format_(format) {}

    // A single worker reports no items ahead; with 4 workers this reports 4.
    int itemsAhead() const override { return pool_.workers() > 1 ? pool_.workers() : 0; }

    work::ItemSettings snapshot(const ConversionSettings& settings) const override {
        work::ItemSettings snapshot;
        snapshot.wavDecodeToCD = settings.wavDecodeToCD;
        snapshot.wavNormalize = settings.wavNormalize;
        snapshot.wavNormalizeValue = settings.wavNormalizeValue;
        // dynamic_cast yields null for a null format_ or any other Mp3Format kind, so snapshot.mp3
        // then keeps its default.
        if (const auto* lame = dynamic_cast<const LameMp3Format*>(format_)) snapshot.mp3 = lame->settings();
        return snapshot;
    }

    std::shared_ptr<work::ItemWork> start(work::ItemKind kind, const std::string& source, const std::string& target,
                                          const work::ItemSettings& settings, bool first,
                                          std::function<void()> finished, std::function<void()> blockWritten) override {
        auto job = std::make_shared<work::ItemJob>(kind, source, target, settings);
        job->setOnFinished(std::move(finished));
        job->setOnBlock(std::move(blockWritten));
        // first is passed to the pool unchanged.
        pool_.submit(job, first);
        // The caller receives the same job object that was submitted to the pool.
        return job;
    }

private:
    work::WorkPool pool_;
    const Mp3Format* format_;
};

}  // namespace

// format is stored as a raw pointer and dereferenced by every snapshot call, so it must outlive
// the returned object.
std::unique_ptr<WorkAhead> pooledWorkAhead(int workers, const Mp3Format* format) {
    return std::make_unique<PooledWorkAhead>(workers, format);
}

}  // namespace ulvex
