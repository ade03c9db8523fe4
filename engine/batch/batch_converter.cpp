#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "movie_variables.h"
#include "output_path.h"
#include "product_names.h"
#include "progress_math.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace ulvex {

namespace {

// The summary (movie_variables.h says its form) comes just before the completion; nothing else is
// written at the end of a batch.
using Var = MovieVariables;

// Unwinds whatever procedure of the batch is on the stack once finishOutput has run.
struct BatchEnded {};

class StackMark {
public:
    explicit StackMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~StackMark() { flag_ = false; }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    bool& flag_;
};

}  // namespace

BatchConverter::BatchConverter(const FileList& list, const ConversionSettings& settings, MovieHost& movie,
                               Dialogs& dialogs, EventLoop& events, UpdateTimer& updateTimer, AudioFile& audioRead,
                               AudioFile& audioWrite, DecoderFactory makeDecoder, std::unique_ptr<WorkAhead> workAhead)
    : list_(list),
      settings_(settings),
      movie_(movie),
      dialogs_(dialogs),
      events_(events),
      updateTimer_(updateTimer),
      audioRead_(audioRead),
      audioWrite_(audioWrite),
      makeDecoder_(std::move(makeDecoder)),
      workAhead_(std::move(workAhead)) {
    updateTimer_.setTickHandler([this] { updateTimer_Timer(); });
}

BatchConverter::~BatchConverter() {
    dropWork();
    updateTimer_.setEnabled(false);
    updateTimer_.setTickHandler(nullptr);
}

bool BatchConverter::running() const {
    return onStack_ || updateTimer_.enabled();
}

void BatchConverter::startConversion() {
    if (ended_) return;
    if (running()) {
        // The movie is back at idle after a cancel: this start is meant, and comes once we unwind.
        if (cancelRequested_) startPending_ = true;
        return;
    }
    do {
        startPending_ = false;
        currentIndex_ = 1;
        cancelRequested_ = false;
        written_.clear();
        tally_ = {};
        const StackMark mark(onStack_);
        try {
            convertCurrentFile();
        } catch (const BatchEnded&) {
        }
    } while (startDueAfterUnwinding());
}

void BatchConverter::cancel() {
    cancelRequested_ = true;
    // Between two ticks nothing of the batch is on the stack: the item can end now.
    if (!onStack_ && !ended_ && updateTimer_.enabled()) endCancelledDecode();
}

bool BatchConverter::startDueAfterUnwinding() {
    if (ended_ || onStack_) return false;
    if (cancelRequested_ && updateTimer_.enabled()) endCancelledDecode();
    return std::exchange(startPending_, false) && !running();
}

void BatchConverter::endCancelledDecode() {
    if (workAhead_)
        dropWork();
    else
        decoder_->CloseFile();
    updateTimer_.setEnabled(false);
}

void BatchConverter::planAhead() {
    if (!workAhead_) return;
    std::deque<std::shared_ptr<work::ItemJob>> kept;
    if (currentIndex_ >= 1 && currentIndex_ <= list_.Count()) {
        const work::ItemSettings now = workAhead_->snapshot(settings_);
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
            kept.push_back(workAhead_->start(wav ? work::ItemKind::wavToMp3 : work::ItemKind::mpegToWav, source, target,
                                             now, index == currentIndex_, [this] { updateTimer_.tickSoon(); }));
        }
    }
    for (const auto& job : ahead_) job->cancel();
    ahead_ = std::move(kept);
}

std::shared_ptr<work::ItemJob> BatchConverter::takeJob(work::ItemKind kind) {
    planAhead();  // the settings may have changed while a question was open
    if (!ahead_.empty() && ahead_.front()->source() == sourcePath_ && ahead_.front()->target() == targetPath_) {
        std::shared_ptr<work::ItemJob> job = std::move(ahead_.front());
        ahead_.pop_front();
        return job;
    }
    return workAhead_->start(kind, sourcePath_, targetPath_, workAhead_->snapshot(settings_), true,
                             [this] { updateTimer_.tickSoon(); });
}

void BatchConverter::dropWork() {
    if (current_) std::exchange(current_, nullptr)->cancel();
    for (const auto& job : ahead_) job->cancel();
    ahead_.clear();
}

bool BatchConverter::nameOutput(work::ItemJob& job) {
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

void BatchConverter::endJobItem() {
    const std::shared_ptr<work::ItemJob> job = std::exchange(current_, nullptr);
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

std::optional<std::string> BatchConverter::protectedTarget(const std::string& target) const {
    namespace stdfs = std::filesystem;
    std::error_code error;
    if (!stdfs::exists(target, error)) return std::nullopt;
    const stdfs::path canonical = stdfs::weakly_canonical(target, error);
    if (written_.count(canonical.string())) return targetWrittenByBatch(target);
    // Only a namesake can be the same file; the rest of the list costs a comparison of names.
    const stdfs::path name = stdfs::path(target).filename();
    for (const std::string& source : list_.entries()) {
        const stdfs::path path(source);
        if (path.filename() != name) continue;
        if (path == target || stdfs::equivalent(path, target, error)) return targetIsListedSource(target);
    }
    return std::nullopt;
}

void BatchConverter::rememberWritten(const std::string& target) {
    std::error_code error;
    written_.insert(std::filesystem::weakly_canonical(target, error).string());
}

void BatchConverter::finishOutput() {
    ended_ = true;
    cancelRequested_ = true;
    updateTimer_.setEnabled(false);
    dropWork();
    if (decoder_) decoder_->CloseFile();
    closeWavObjects();  // the program is ending: a failure has no one left to tell
}

void BatchConverter::convertCurrentFile() {
    // Items that end at once are followed from this loop rather than from inside each other, so a
    // long run of them does not deepen the stack.
    while (convertItem() == Next::advance) ++currentIndex_;
}

void BatchConverter::advanceToNextFile() {
    ++currentIndex_;
    convertCurrentFile();
}

BatchConverter::Next BatchConverter::convertItem() {
    const auto listDone = [this] {
        if (currentIndex_ <= list_.Count()) return false;
        dropWork();
        // Outputs beside their sources: the folder of the last item's.
        const std::string folder =
            settings_.mainDecodeInSameFolder ? fs::parentFolderName(targetPath_) : settings_.mainDecodePath;
        movie_.SetVariable(Var::conversionSummary, tally_.summaryText(folder));
        movie_.SetVariable(Var::conversionComplete, "true");
        return true;
    };
    if (listDone()) return Next::stop;
    planAhead();
    showProgress(0);
    yieldToEvents(3);
    if (cancelRequested_) {
        dropWork();
        return Next::stop;
    }
    if (listDone()) return Next::stop;  // the list lost its tail while events ran
    const std::string item = list_.Text(currentIndex_);
    return isWavItem(item) ? convertWavToMp3(item) : convertMp3ToWav(item);
}

void BatchConverter::showProgress(int16_t percent) {
    yieldToEvents(6);
    movie_.SetVariable(Var::overallProgress,
                       decimalText(100.0 - overallPercent(currentIndex_, list_.Count(), percent)));
    movie_.SetVariable(Var::currentProgress, std::to_string(100 - percent));
    movie_.SetVariable(Var::source, sourcePath_);
    movie_.SetVariable(Var::dest, targetPath_);
}

void BatchConverter::updateTimer_Timer() {
    // A tick that comes while another is still letting events run would close the item twice.
    if (ended_ || onStack_) return;
    {
        const StackMark mark(onStack_);
        tick();
    }
    if (startDueAfterUnwinding()) startConversion();
}

void BatchConverter::tick() {
    try {
        if (workAhead_ && !current_) return;
        const auto done = [this] {
            const float fraction = current_ ? current_->done() : decoder_->GetDone();
            throwIfEnded();
            return fraction;
        };
        showProgress(percentFromDone(done()));
        yieldToEvents(5);
        if (done() >= 1.0f) {
            if (current_)
                endJobItem();
            else
                endDecodedItem();
        }
        if (cancelRequested_) endCancelledDecode();
    } catch (const BatchEnded&) {
    }
}

void BatchConverter::endDecodedItem() {
    const int32_t result = decoder_->CloseFile();
    if (result < 0) {
        updateTimer_.setEnabled(false);
        ++tally_.failed;
        // The WAV of a source that failed part-way is no conversion: it does not stay.
        if (result <= kDecoderReadFailed) std::remove(targetPath_.c_str());
        reportError(decodeFailure(result, sourcePath_, targetPath_));
    } else {
        ++tally_.written;
        rememberWritten(targetPath_);
        showProgress(100);
        updateTimer_.setEnabled(false);
    }
    advanceToNextFile();
}

void BatchConverter::yieldToEvents(int times) {
    for (int i = 0; i < times; ++i) {
        events_.yield();
        throwIfEnded();
    }
}

void BatchConverter::tell(const std::string& text) {
    dialogs_.messageBox(text, applicationTitle, MessageButtons::Ok, MessageIcon::None);
    throwIfEnded();
}

bool BatchConverter::askOverwrite(const std::string& target) {
    const MessageAnswer answer =
        dialogs_.messageBox(overwriteQuestion(target), applicationTitle, MessageButtons::YesNo, MessageIcon::None);
    throwIfEnded();
    return answer == MessageAnswer::Yes;
}

void BatchConverter::reportError(const ConversionError& error) {
    tell(errorReport(error));
}

void BatchConverter::throwIfEnded() const {
    if (ended_) throw BatchEnded{};
}

}  // namespace ulvex
