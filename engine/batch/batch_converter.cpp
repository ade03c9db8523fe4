#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "output_path.h"
#include "product_names.h"
#include "progress_math.h"

#include <cstdio>

namespace ulvex {

namespace {

const std::string kComplete = "_root.conversionComplete";
// Movie contract: written just before kComplete, "written=N;kept=N;failed=N;folder=PATH", the folder
// last and unescaped (a path may hold ';' and '='). Nothing else is written at the end of a batch.
const std::string kSummary = "_root.conversionSummary";
const std::string kOverallBar = "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale";
const std::string kCurrentBar = "_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale";
const std::string kSource = "_root.global_mc.conversion_mc.source";
const std::string kDest = "_root.global_mc.conversion_mc.dest";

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
                               AudioFile& audioWrite, DecoderFactory makeDecoder)
    : list_(list),
      settings_(settings),
      movie_(movie),
      dialogs_(dialogs),
      events_(events),
      updateTimer_(updateTimer),
      audioRead_(audioRead),
      audioWrite_(audioWrite),
      makeDecoder_(std::move(makeDecoder)) {
    updateTimer_.setTickHandler([this] { updateTimer_Timer(); });
}

BatchConverter::~BatchConverter() {
    updateTimer_.setEnabled(false);
    updateTimer_.setTickHandler(nullptr);
}

bool BatchConverter::running() const {
    return onStack_ || updateTimer_.enabled();
}

void BatchConverter::startConversion() {
    if (ended_ || running()) return;
    currentIndex_ = 1;
    cancelRequested_ = false;
    tally_ = {};
    const StackMark mark(onStack_);
    try {
        convertCurrentFile();
    } catch (const BatchEnded&) {
    }
}

void BatchConverter::finishOutput() {
    ended_ = true;
    cancelRequested_ = true;
    updateTimer_.setEnabled(false);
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
        // Outputs beside their sources: the folder of the last item's.
        const std::string folder =
            settings_.mainDecodeInSameFolder ? fs::parentFolderName(targetPath_) : settings_.mainDecodePath;
        movie_.SetVariable(kSummary, tally_.summaryText(folder));
        movie_.SetVariable(kComplete, "true");
        return true;
    };
    if (listDone()) return Next::stop;
    showProgress(0);
    yieldToEvents(3);
    if (cancelRequested_) return Next::stop;
    if (listDone()) return Next::stop;  // the list lost its tail while events ran
    const std::string item = list_.Text(currentIndex_);
    return isWavItem(item) ? convertWavToMp3(item) : convertMp3ToWav(item);
}

void BatchConverter::showProgress(int16_t percent) {
    yieldToEvents(6);
    movie_.SetVariable(kOverallBar, decimalText(100.0 - overallPercent(currentIndex_, list_.Count(), percent)));
    movie_.SetVariable(kCurrentBar, std::to_string(100 - percent));
    movie_.SetVariable(kSource, sourcePath_);
    movie_.SetVariable(kDest, targetPath_);
}

void BatchConverter::updateTimer_Timer() {
    // A tick that comes while another is still letting events run would close the item twice.
    if (ended_ || onStack_) return;
    const StackMark mark(onStack_);
    try {
        const auto done = [this] {
            const float fraction = decoder_->GetDone();
            throwIfEnded();
            return fraction;
        };
        showProgress(percentFromDone(done()));
        yieldToEvents(5);
        if (done() >= 1.0f) endDecodedItem();
        if (cancelRequested_) {
            decoder_->CloseFile();
            updateTimer_.setEnabled(false);
        }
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
        reportError(-result, decodeFailureText(result, sourcePath_, targetPath_));
    } else {
        ++tally_.written;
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

void BatchConverter::reportError(int32_t number, const std::string& description) {
    tell(errorReport(number, description));
}

void BatchConverter::throwIfEnded() const {
    if (ended_) throw BatchEnded{};
}

}  // namespace ulvex
