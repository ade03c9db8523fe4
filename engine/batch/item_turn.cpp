// The work of the items: ordered ahead on the workers, followed from the timer's ticks, and named
// at the item's turn.
#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "item_settings.h"
#include "output_path.h"
#include "progress_math.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace ulvex {

void BatchConverter::planAhead() {
    std::deque<std::shared_ptr<work::ItemWork>> kept;
    if (currentIndex_ >= 1 && currentIndex_ <= list_.Count()) {
        const work::ItemSettings now = work::itemSettings(settings_);
        const int32_t last = static_cast<int32_t>(
            std::min<int64_t>(list_.Count(), static_cast<int64_t>(currentIndex_) + workAhead_->itemsAhead()));
        for (int32_t index = currentIndex_; index <= last; ++index) {
            const std::string& source = list_.Text(index);
            const bool wav = isWavItem(source);
            const std::string target = outputPath(source, settings_, wav ? ".mp3" : ".wav");
            // Work made for other settings or another output place is redone.
            const auto found = std::find_if(ahead_.begin(), ahead_.end(), [&](const auto& job) {
                return job->source() == source && job->target() == target && job->settings() == now;
            });
            if (found != ahead_.end()) {
                kept.push_back(std::move(*found));
                ahead_.erase(found);
                continue;
            }
            if (!fs::fileExists(source)) continue;  // reported at its turn
            kept.push_back(workAhead_->start(
                wav ? work::ItemKind::wavToMp3 : work::ItemKind::mpegToWav, source, target, now, index == currentIndex_,
                [this] { updateTimer_.tickSoon(); }, [this] { updateTimer_.tickSoon(); }));
        }
    }
    for (const auto& job : ahead_) job->cancel();
    ahead_ = std::move(kept);
}

std::shared_ptr<work::ItemWork> BatchConverter::takeJob(work::ItemKind kind) {
    planAhead();  // the settings may have changed while a question was open
    if (!ahead_.empty() && ahead_.front()->source() == sourcePath_ && ahead_.front()->target() == targetPath_) {
        std::shared_ptr<work::ItemWork> job = std::move(ahead_.front());
        ahead_.pop_front();
        return job;
    }
    return workAhead_->start(
        kind, sourcePath_, targetPath_, work::itemSettings(settings_), true, [this] { updateTimer_.tickSoon(); },
        [this] { updateTimer_.tickSoon(); });
}

void BatchConverter::dropWork() {
    if (current_) std::exchange(current_, nullptr)->cancel();
    for (const auto& job : ahead_) job->cancel();
    ahead_.clear();
    retry_.reset();
    dropping_.clear();
}

BatchConverter::Next BatchConverter::startItemWork(work::ItemKind kind) {
    current_ = takeJob(kind);
    blocksShown_ = 0;
    blocksOver_ = false;
    ranAlone_ = false;
    if (kind == work::ItemKind::mpegToWav) yieldToEvents(5);
    updateTimer_.setEnabled(true);
    // Work done ahead is followed at the next turn of the event loop, not at the next tick.
    if (current_->finished() || current_->block(0)) updateTimer_.tickSoon();
    return Next::stop;
}

bool BatchConverter::nameOutput(work::ItemWork& job) {
    try {
        if (job.commit(replaceTarget_) == work::TemporaryOutput::Commit::done) {
            rememberWritten(targetPath_);
            return true;
        }
        reportError({ErrorSource::converter, kFileAlreadyExistsError, targetAppeared(targetPath_)});
    } catch (const std::system_error& error) {
        reportError({ErrorSource::converter, kFileAccessError, error.what()});
    }
    return false;
}

bool BatchConverter::retryAlone() {
    if (ranAlone_ || !current_->lackedSpace()) return false;
    if (std::none_of(ahead_.begin(), ahead_.end(), [](const auto& job) { return job->started(); })) return false;
    for (const auto& job : ahead_) job->cancel();
    dropping_.assign(std::make_move_iterator(ahead_.begin()), std::make_move_iterator(ahead_.end()));
    ahead_.clear();
    ranAlone_ = true;
    // The blocks shown stay shown: the second try's bar goes on from there.
    blocksOver_ = false;
    retry_ = std::exchange(current_, nullptr);
    startAloneOnceDropped();
    return true;
}

void BatchConverter::startAloneOnceDropped() {
    if (!std::all_of(dropping_.begin(), dropping_.end(), [](const auto& job) { return job->finished(); })) return;
    dropping_.clear();
    const std::shared_ptr<work::ItemWork> failed = std::exchange(retry_, nullptr);
    current_ = workAhead_->start(
        failed->kind(), failed->source(), failed->target(), failed->settings(), true,
        [this] { updateTimer_.tickSoon(); }, [this] { updateTimer_.tickSoon(); });
}

void BatchConverter::followMpegItem() {
    showProgress(percentFromDone(current_->done()));
    yieldToEvents(5);
    if (current_->done() >= 1.0f) endMpegItem();
}

void BatchConverter::endMpegItem() {
    if (retryAlone()) return;
    const std::shared_ptr<work::ItemWork> job = std::exchange(current_, nullptr);
    const std::vector<ConversionError> failures = job->failures();
    if (failures.empty() && nameOutput(*job)) {
        ++tally_.written;
        showProgress(100);
        updateTimer_.setEnabled(false);
    } else {
        ++tally_.failed;
        updateTimer_.setEnabled(false);
        for (const auto& failure : failures) reportError(failure);
    }
    advanceToNextFile();
}

void BatchConverter::followWavItem() {
    // Each block written is shown once, with the yields the block copy has always had around it; a
    // cancel is seen after a block that is not the last.
    while (!blocksOver_) {
        const std::optional<work::WavBlockCopy::Block> block = current_->block(blocksShown_);
        if (!block) {
            if (!current_->finished()) return;  // the next block's event follows
            blocksOver_ = true;
            break;
        }
        ++blocksShown_;
        showProgress(block->percent);
        yieldToEvents(1);
        if (block->last) {
            blocksOver_ = true;
            break;
        }
        if (cancelRequested_) return;
        yieldToEvents(4);
    }
    // The files are closed after the last block: the work's end is its own event.
    if (current_->finished()) endWavItem();
}

void BatchConverter::endWavItem() {
    if (retryAlone()) return;
    const std::shared_ptr<work::ItemWork> job = std::exchange(current_, nullptr);
    updateTimer_.setEnabled(false);
    const std::vector<ConversionError> failures = job->failures();
    if (failures.empty() && nameOutput(*job))
        ++tally_.written;
    else
        ++tally_.failed;
    for (const auto& failure : failures) reportError(failure);
    advanceToNextFile();
}

}  // namespace ulvex
