#pragma once

#include "conversion_error.h"
#include "conversion_steps.h"
#include "lame_mp3_format.h"
#include "temporary_output.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::work {

// What an item is made into: an MPEG source decoded into a WAV, a WAV source encoded into an MP3.
enum class ItemKind { mpegToWav, wavToMp3 };

// Everything of the settings that shapes an output's bytes, copied when the work is ordered: the
// same snapshot gives the same file, on any thread, in any process.
struct ItemSettings {
    bool wavDecodeToCD = false;  // 44100 Hz stereo, else the source's rate and channels
    bool wavNormalize = false;   // scan the peak first and scale to wavNormalizeValue percent
    int32_t wavNormalizeValue = 100;
    LameMp3Format::Settings mp3;  // the MP3 writer's format
    bool operator==(const ItemSettings&) const = default;
};

// How far one conversion has got; written by the converting thread, read by any other.
class ItemProgress {
public:
    // Asks the conversion to stop at its next block or poll.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // The finished share, 0 to 1.
    float done() const { return done_; }
    // Also lets the converting thread do its own upkeep (see setOnAdvance).
    void setDone(float done) {
        done_ = done;
        if (onAdvance_) onAdvance_();
    }
    // Called on the converting thread each time the conversion moves on; set before it starts.
    void setOnAdvance(std::function<void()> onAdvance) { onAdvance_ = std::move(onAdvance); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<float> done_{0.0f};
    std::function<void()> onAdvance_;
};

// Converts one item from source into output (a path the writers can open: TemporaryOutput::path()),
// blocking the calling thread until it is done; any thread, any number at once. MPEG items go
// through the decoder library in the program folder (libpellux.so), with the normalisation scan when
// asked; WAV items through the audio-file library, tags included. `onBlock` sees each WAV block.
// Returns the failures to report in order (a failure, then one closing the files; usually none); a
// cancelled conversion returns none and leaves the output incomplete. Only the settings snapshot is
// read: no movie, driver or window is involved.
std::vector<ConversionError> convertItem(ItemKind kind, const std::string& source, const std::string& output,
                                         const ItemSettings& settings, ItemProgress& progress,
                                         const std::function<void(const WavBlockCopy::Block&)>& onBlock = {});

// One item converted into a temporary output in its target's folder, ready to be named at its
// turn. Made by the thread that orders it, run by a worker (WorkPool), watched from any thread.
class ItemJob {
public:
    // What converts: convertItem, or a stand-in in tests.
    using Converter = std::function<std::vector<ConversionError>(
        ItemKind, const std::string& source, const std::string& output, const ItemSettings&, ItemProgress&,
        const std::function<void(const WavBlockCopy::Block&)>& onBlock)>;

    ItemJob(ItemKind kind, std::string source, std::string target, ItemSettings settings,
            Converter converter = convertItem);
    ~ItemJob();
    ItemJob(const ItemJob&) = delete;
    ItemJob& operator=(const ItemJob&) = delete;

    ItemKind kind() const { return kind_; }
    const std::string& source() const { return source_; }
    const std::string& target() const { return target_; }
    const ItemSettings& settings() const { return settings_; }

    // Called once on the running thread when the job has finished (or was cancelled); set it before
    // the job is submitted.
    void setOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }

    // The work: makes the temporary output, converts into it and brings its data to disk. Runs
    // once; a job cancelled before it runs finishes at once. Whatever goes wrong, an exception
    // included, becomes the item's failure.
    void run() noexcept;
    // Stops the work at its next block or poll; the temporary output is dropped.
    void cancel();

    bool finished() const;
    // A worker has taken the job: from then on it may hold a temporary file.
    bool started() const;
    // The finished share, 0 to 1; 1 only once the job has finished.
    float done() const;
    void wait() const;
    // WAV items: waits until block `index` (0-based) has been written and returns it, or returns
    // nothing once the job has ended without it.
    std::optional<WavBlockCopy::Block> waitForBlock(size_t index) const;
    // Once finished: what to report at the item's turn, in order; none when the output is complete.
    std::vector<ConversionError> failures() const;
    // Once finished: it failed because the disk or the quota had no room for the output.
    bool lackedSpace() const;
    // Once finished without failure: gives the output its final name; see TemporaryOutput::commit.
    // Throws std::system_error when the folder refuses.
    TemporaryOutput::Commit commit(bool replace);

private:
    std::vector<ConversionError> convertInto(std::unique_ptr<TemporaryOutput>& output);

    const ItemKind kind_;
    const std::string source_;
    const std::string target_;
    const ItemSettings settings_;
    const Converter converter_;
    std::function<void()> onFinished_;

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
