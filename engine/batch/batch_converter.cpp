#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "movie_variables.h"
#include "output_path.h"
#include "product_names.h"
#include "progress_math.h"

#include <algorithm>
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
                               Dialogs& dialogs, EventLoop& events, UpdateTimer& updateTimer,
                               std::unique_ptr<WorkAhead> workAhead)
    : list_(list),
      settings_(settings),
      movie_(movie),
      dialogs_(dialogs),
      events_(events),
      updateTimer_(updateTimer),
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
    if (!onStack_ && !ended_ && updateTimer_.enabled()) endCancelledItem();
}

bool BatchConverter::startDueAfterUnwinding() {
    if (ended_ || onStack_) return false;
    if (cancelRequested_ && updateTimer_.enabled()) endCancelledItem();
    return std::exchange(startPending_, false) && !running();
}

void BatchConverter::endCancelledItem() {
    dropWork();
    updateTimer_.setEnabled(false);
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

void BatchConverter::dropOutputAndEnd() {
    ended_ = true;
    cancelRequested_ = true;
    updateTimer_.setEnabled(false);
    dropWork();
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
    const bool wav = isWavItem(item);
    if (!itemMayConvert(item, wav)) return Next::advance;
    return startItemWork(wav ? work::ItemKind::wavToMp3 : work::ItemKind::mpegToWav);
}

bool BatchConverter::itemMayConvert(const std::string& source, bool wav) {
    targetPath_ = outputPath(source, settings_, wav ? ".mp3" : ".wav");
    sourcePath_ = source;
    if (!fs::fileExists(source)) {
        ++tally_.failed;
        tell(missingSourceMessage(source));
        return false;
    }
    if (const auto why = protectedTarget(targetPath_)) {
        ++tally_.failed;
        reportError({ErrorSource::converter, kFileAlreadyExistsError, *why});
        return false;
    }
    const bool targetExists = fs::fileExists(targetPath_);
    if (targetExists && !askOverwrite(targetPath_)) {
        ++tally_.kept;
        return false;
    }
    replaceTarget_ = targetExists;
    return true;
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
    // A tick that comes while another is still letting events run would end the item twice.
    if (ended_ || onStack_) return;
    {
        const StackMark mark(onStack_);
        tick();
    }
    if (startDueAfterUnwinding()) startConversion();
}

void BatchConverter::tick() {
    try {
        if (!current_ && !retry_) return;
        if (!current_ && !cancelRequested_) startAloneOnceDropped();
        if (current_ && current_->kind() == work::ItemKind::mpegToWav)
            followMpegItem();
        else if (current_)
            followWavItem();
        if (cancelRequested_) endCancelledItem();
    } catch (const BatchEnded&) {
    }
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
