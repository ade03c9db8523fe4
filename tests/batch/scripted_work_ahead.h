#pragma once

#include "trace.h"
#include "work_ahead.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ulvex::testing {

// One item's work, done by the test: it says when a WAV block is written, how far a decode is and
// how the work ends. Naming the output writes "converted" under the target's name.
class ScriptedJob final : public work::ItemWork {
public:
    ScriptedJob(work::ItemKind kind, std::string source, std::string target, work::ItemSettings settings, Trace& trace,
                std::function<void()> news)
        : kind_(kind),
          source_(std::move(source)),
          target_(std::move(target)),
          settings_(settings),
          trace_(trace),
          news_(std::move(news)) {}

    work::ItemKind kind() const override { return kind_; }
    const std::string& source() const override { return source_; }
    const std::string& target() const override { return target_; }
    const work::ItemSettings& settings() const override { return settings_; }

    void cancel() override {
        if (!cancelled) trace_.add("work.cancel " + source_);
        cancelled = true;
    }
    bool started() const override { return true; }
    bool finished() const override { return finished_; }
    float done() const override { return finished_ ? 1.0f : done_; }
    std::optional<work::WavBlockCopy::Block> block(size_t index) const override {
        if (index < blocks_.size()) return blocks_[index];
        return std::nullopt;
    }
    std::vector<ConversionError> failures() const override { return failures_; }
    bool lackedSpace() const override { return std::any_of(failures_.begin(), failures_.end(), work::lacksSpace); }
    work::TemporaryOutput::Commit commit(bool replace) override {
        trace_.add("work.commit " + target_ + (replace ? " replace" : ""));
        if (!replace && std::filesystem::exists(target_)) return work::TemporaryOutput::Commit::targetExists;
        std::ofstream(target_) << "converted";
        return work::TemporaryOutput::Commit::done;
    }

    // The worker's side; each step is news for the driver, as a real job's is.
    void setDone(float done) { done_ = done; }
    void addBlock(int16_t percent, bool last) {
        blocks_.push_back({percent, last});
        news_();
    }
    void finish(std::vector<ConversionError> failures = {}) {
        failures_ = std::move(failures);
        finished_ = true;
        news_();
    }

    bool cancelled = false;

private:
    work::ItemKind kind_;
    std::string source_;
    std::string target_;
    work::ItemSettings settings_;
    Trace& trace_;
    std::function<void()> news_;
    float done_ = 0.0f;
    std::vector<work::WavBlockCopy::Block> blocks_;
    std::vector<ConversionError> failures_;
    bool finished_ = false;
};

// Work ahead whose jobs follow a script: unless `hold` is set, a WAV item writes `wavBlocks` (the
// percent after each; the last one marked last) and every item ends at once with the failures
// given for its source. Orders go to the trace as "work.start SOURCE".
class ScriptedWorkAhead final : public WorkAhead {
public:
    explicit ScriptedWorkAhead(Trace& trace) : trace_(trace) {}

    int itemsAhead() const override { return ahead; }
    std::shared_ptr<work::ItemWork> start(work::ItemKind kind, const std::string& source, const std::string& target,
                                          const work::ItemSettings& settings, bool, std::function<void()> finished,
                                          std::function<void()>) override {
        trace_.add("work.start " + source);
        auto job = std::make_shared<ScriptedJob>(kind, source, target, settings, trace_, std::move(finished));
        jobs.push_back(job);
        if (onStart) onStart(*job);
        if (!hold) {
            if (kind == work::ItemKind::wavToMp3)
                for (size_t i = 0; i < wavBlocks.size(); ++i) job->addBlock(wavBlocks[i], i + 1 == wavBlocks.size());
            const auto failure = failures.find(source);
            job->finish(failure == failures.end() ? std::vector<ConversionError>{} : failure->second);
        }
        return job;
    }

    // The last work ordered for a source.
    ScriptedJob& job(const std::string& source) {
        for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
            if ((*it)->source() == source) return **it;
        throw std::out_of_range("no work for " + source);
    }
    int started(const std::string& source) const {
        int count = 0;
        for (const auto& job : jobs) count += job->source() == source;
        return count;
    }

    int ahead = 0;
    bool hold = false;
    std::vector<int16_t> wavBlocks{100};
    std::map<std::string, std::vector<ConversionError>> failures;
    std::function<void(ScriptedJob&)> onStart;
    std::vector<std::shared_ptr<ScriptedJob>> jobs;

private:
    Trace& trace_;
};

}  // namespace ulvex::testing
