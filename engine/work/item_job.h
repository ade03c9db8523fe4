#pragma once

#include "item_work.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::work {

// Idle workers that a conversion may borrow for the segments of a long item (the pool lends them).
class WorkerLender {
public:
    virtual ~WorkerLender() = default;
    // Up to `most` workers that have nothing to do, from now on kept from new jobs; may be none.
    virtual int borrow(int most) = 0;
    virtual void giveBack(int count) = 0;
    // Whether a worker other than the caller's would fall idle on ending its job, and could be
    // borrowed then: there are other workers and no job waits.
    virtual bool othersMayFallIdle() = 0;
};

// How far one conversion has got, and whether it should stop; written by the converting thread
// and the one that cancels it.
class ItemProgress {
public:
    // Asks the conversion to stop: at its next block or poll, and through the stop set for a step
    // that blocks.
    void cancel();
    bool cancelled() const { return cancelled_; }
    // Waits at most `most` for a cancel; true once cancelled.
    bool waitForCancel(std::chrono::microseconds most);
    // How a cancel reaches a step that blocks the converting thread (run on the cancelling thread, at
    // once when already cancelled); nullptr when the step is over. Never runs after it was cleared.
    void setStop(std::function<void()> stop);
    // The finished share, 0 to 1.
    float done() const { return done_; }
    // Also lets the converting thread do its own upkeep (see setOnAdvance).
    void setDone(float done) {
        done_ = done;
        if (onAdvance_) onAdvance_();
    }
    // Called on the converting thread each time the conversion moves on; set before it starts.
    void setOnAdvance(std::function<void()> onAdvance) { onAdvance_ = std::move(onAdvance); }
    // Who lends the conversion idle workers; none by default. Set before it starts.
    void setLender(WorkerLender* lender) { lender_ = lender; }
    WorkerLender* lender() const { return lender_; }

private:
    std::mutex mutex_;
    std::condition_variable cancelledChanged_;
    std::function<void()> stop_;
    std::atomic<bool> cancelled_{false};
    std::atomic<float> done_{0.0f};
    std::function<void()> onAdvance_;
    WorkerLender* lender_ = nullptr;
};

// Converts one item from source into output (a path the writers can open: TemporaryOutput::path()),
// blocking the calling thread until it is done; any thread, any number at once. MPEG items go
// through the decoder library in the program folder (libpellux.so), with the normalisation scan when
// asked; WAV items through the audio-file library, tags included. `onBlock` sees each WAV block.
// Returns the failures to report in order (a failure, then one closing the files; usually none),
// naming the output as `target`, the file the user will see; a cancelled conversion returns none and
// leaves the output incomplete. A long item is cut into segments (see convertSplit). Only the settings snapshot is
// read: no movie, driver or window is involved.
std::vector<ConversionError> convertItem(ItemKind kind, const std::string& source, const std::string& output,
                                         const std::string& target, const ItemSettings& settings,
                                         ItemProgress& progress,
                                         const std::function<void(const WavBlockCopy::Block&)>& onBlock = {});

// One item converted into a temporary output in its target's folder, ready to be named at its
// turn. Made by the thread that orders it, run by a worker (WorkPool), watched from any thread.
class ItemJob final : public ItemWork {
public:
    // What converts: convertItem, or a stand-in in tests.
    using Converter = std::function<std::vector<ConversionError>(
        ItemKind, const std::string& source, const std::string& output, const std::string& target, const ItemSettings&,
        ItemProgress&, const std::function<void(const WavBlockCopy::Block&)>& onBlock)>;

    ItemJob(ItemKind kind, std::string source, std::string target, ItemSettings settings,
            Converter converter = convertItem);
    ~ItemJob() override;
    ItemJob(const ItemJob&) = delete;
    ItemJob& operator=(const ItemJob&) = delete;

    ItemKind kind() const override { return kind_; }
    const std::string& source() const override { return source_; }
    const std::string& target() const override { return target_; }
    const ItemSettings& settings() const override { return settings_; }

    // Called on the running thread: once when the job has finished (or was cancelled), and after
    // each WAV block written. Set them before the job is submitted.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }
    void setOnBlock(std::function<void()> onBlock) { onBlock_ = std::move(onBlock); }

    // The work: makes the temporary output, converts into it and brings its data to disk. Runs
    // once; a job cancelled before it runs finishes at once. Whatever goes wrong, an exception
    // included, becomes the item's failure. A long item may borrow idle workers from `lender`.
    void run(WorkerLender* lender = nullptr) noexcept;
    void cancel() override;

    bool started() const override;
    bool finished() const override;
    float done() const override;
    std::optional<WavBlockCopy::Block> block(size_t index) const override;
    std::vector<ConversionError> failures() const override;
    bool lackedSpace() const override;
    TemporaryOutput::Commit commit(bool replace) override;

    // For a thread that may wait (tests): until the job has finished, or block `index` is written
    // (nothing when the job ended without it).
    void wait() const;
    std::optional<WavBlockCopy::Block> waitForBlock(size_t index) const;

private:
    std::vector<ConversionError> convertInto(std::unique_ptr<TemporaryOutput>& output);

    const ItemKind kind_;
    const std::string source_;
    const std::string target_;
    const ItemSettings settings_;
    const Converter converter_;
    std::function<void()> onFinished_;
    std::function<void()> onBlock_;

    ItemProgress progress_;
    std::unique_ptr<TemporaryOutput> output_;  // the worker's until finished, then the watcher's
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<WavBlockCopy::Block> blocks_;
    std::vector<ConversionError> failures_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace ulvex::work
