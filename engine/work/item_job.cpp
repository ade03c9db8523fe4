/*
 * Runs one conversion item on a worker and keeps its outcome for other threads. ItemJob::run marks
 * the job started and calls convertInto. convertInto opens a temporary output beside the target
 * and calls the job's converter; convertItem, which has that form, tries the split path first,
 * then either decodes MPEG to WAV or copies a WAV block by block into the MP3 writer. ItemProgress
 * carries cancellation, the done fraction and a stop hook between the caller and the running step.
 * Blocks, failures, the finished flag and the output are shared under mutex_, and changed_ wakes
 * wait and waitForBlock. commit names the output only after a finished run that kept it.
 */
#include "item_job.h"

#include "pellux_mp3_decoder.h"
#include "sndfile_lame_audio_file.h"
#include "split_item.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <system_error>

namespace ulvex::work {

namespace {

// The scan blocks the worker: for its length a cancel stops it through the library.
class ScanStop {
public:
    // While this lives, ItemProgress::cancel calls decoder.Cancel; setStop also calls it at once
    // if a cancel came earlier. The destructor clears the hook while the decoder is still alive.
    ScanStop(ItemProgress& progress, Mp3Decoder& decoder) : progress_(progress) {
        progress_.setStop([&decoder] { decoder.Cancel(); });
    }
    ~ScanStop() { progress_.setStop(nullptr); }
    ScanStop(const ScanStop&) = delete;
    ScanStop& operator=(const ScanStop&) = delete;

private:
    ItemProgress& progress_;
};

std::vector<ConversionError> decodeMpeg(const std::string& source, const std::string& output, const std::string& target,
                                        const ItemSettings& settings, ItemProgress& progress) {
    try {
        PelluxMp3Decoder decoder;
        // CD mode forces 44100 Hz stereo; 0 and 0 keep the source's rate and channels.
        if (settings.wavDecodeToCD)
            decoder.OpenFile(output, 44100, 2);
        else
            decoder.OpenFile(output, 0, 0);
        float gain = 1.0f;
        if (settings.wavNormalize) {
            const ScanStop stop(progress, decoder);
            // The decoder was opened above, as the scan requires.
            gain = normalisationGain(decoder, source, settings.wavNormalizeValue);
        }
        // A cancel during the scan ends the item with no failures.
        if (progress.cancelled()) return {};
        decoder.Decode(source, gain);
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            const float done = decoder.GetDone();
            if (done >= 1.0f) break;
            progress.setDone(done);
            // The wait ends early on a cancel. For example, done 0.5 after 20 ms leaves 20000 µs;
            // half is 10000, which the clamp keeps.
            if (progress.waitForCancel(donePollInterval(done, std::chrono::steady_clock::now() - started))) {
                // Returns without CloseFile, so a cancelled decode reports nothing.
                decoder.Cancel();
                return {};
            }
        }
        const int32_t result = decoder.CloseFile();
        if (result < 0) return {decodeFailure(result, source, target)};
    } catch (const AudioError& error) {
        return {error.error()};
    }
    return {};
}

std::vector<ConversionError> encodeWav(const std::string& source, const std::string& output, const std::string& target,
                                       const ItemSettings& settings, ItemProgress& progress,
                                       const std::function<void(const WavBlockCopy::Block&)>& onBlock) {
    SndfileLameAudioFile read;
    SndfileLameAudioFile write;
    write.showOutputAs(target);
    // write keeps a pointer to format, which stays in scope through the CloseAudio calls below.
    LameMp3Format format(settings.mp3);
    std::vector<ConversionError> failures;
    const auto report = [&failures](const AudioError& error) { failures.push_back(error.error()); };
    try {
        write.setMp3Format(&format);
        WavBlockCopy copy(read, write, source, output);
        while (const auto block = copy.next()) {
            progress.setDone(static_cast<float>(block->percent) / 100.0f);
            if (onBlock) onBlock(*block);
            // A block is always written before the cancel check. The announced length ends the
            // copy even if the reader could give more.
            if (block->last || progress.cancelled()) break;
        }
    } catch (const AudioError& error) {
        report(error);
    } catch (const std::bad_alloc&) {
        report(outOfMemoryError());
    }
    // Both are closed whatever happened; the first failure of the two is reported.
    std::optional<AudioError> closing;
    // Each close has its own try, so a throw from closing read still lets write close.
    for (AudioFile* file : {static_cast<AudioFile*>(&read), static_cast<AudioFile*>(&write)}) {
        try {
            file->CloseAudio();
        } catch (const AudioError& error) {
            if (!closing) closing = error;
        }
    }
    // A cancelled item reports no failure, not even one from closing.
    if (progress.cancelled()) return {};
    if (closing) report(*closing);
    return failures;
}

}  // namespace

std::vector<ConversionError> convertItem(ItemKind kind, const std::string& source, const std::string& output,
                                         const std::string& target, const ItemSettings& settings,
                                         ItemProgress& progress,
                                         const std::function<void(const WavBlockCopy::Block&)>& onBlock) {
    // An empty optional from convertSplit sends the item to the single-stream paths.
    if (auto failures = convertSplit(kind, source, output, target, settings, progress, onBlock)) return *failures;
    return kind == ItemKind::mpegToWav ? decodeMpeg(source, output, target, settings, progress)
                                       : encodeWav(source, output, target, settings, progress, onBlock);
}

void ItemProgress::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    // The stop hook runs under the lock, so setStop cannot swap it out mid-call.
    if (stop_) stop_();
    cancelledChanged_.notify_all();
}

bool ItemProgress::waitForCancel(std::chrono::microseconds most) {
    std::unique_lock lock(mutex_);
    // True as soon as a cancel is seen within most; false when the time runs out.
    return cancelledChanged_.wait_for(lock, most, [this] { return cancelled_.load(); });
}

void ItemProgress::setStop(std::function<void()> stop) {
    const std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
    // A hook set after a cancel still runs.
    if (stop_ && cancelled_) stop_();
}

ItemJob::ItemJob(ItemKind kind, std::string source, std::string target, ItemSettings settings, Converter converter)
    : kind_(kind),
      source_(std::move(source)),
      target_(std::move(target)),
      settings_(settings),
      converter_(std::move(converter)) {}

ItemJob::~ItemJob() = default;

void ItemJob::run(WorkerLender* lender) noexcept {
    {
        const std::lock_guard lock(mutex_);
        // A job runs at most once, and a job cancelled before starting never starts.
        if (started_ || finished_) return;
        started_ = true;
    }
    progress_.setLender(lender);
    std::unique_ptr<TemporaryOutput> output;
    std::vector<ConversionError> failures;
    try {
        failures = convertInto(output);
    } catch (const std::bad_alloc&) {
        failures = {outOfMemoryError().error()};
    } catch (const std::exception& error) {
        // Whatever went wrong is this item's failure; the worker and the batch go on.
        failures = {
            {ErrorSource::converter, kInternalError, "The conversion of " + source_ + " failed: " + error.what()}};
    } catch (...) {
        failures = {{ErrorSource::converter, kInternalError, "The conversion of " + source_ + " failed."}};
    }
    // The hook holds a reference to output, so it is cleared before output is reset or moved.
    progress_.setOnAdvance(nullptr);  // it reached the output, which goes now or later
    // Only a complete output whose data is on disk may be named later.
    if (progress_.cancelled() || !failures.empty()) output.reset();
    {
        const std::lock_guard lock(mutex_);
        output_ = std::move(output);
        failures_ = std::move(failures);
        finished_ = true;
        changed_.notify_all();
    }
    try {
        // Called outside the lock; an exception from it is swallowed because run is noexcept.
        if (onFinished_) onFinished_();
    } catch (...) {
        // The watcher finds the job finished at its next look.
    }
}

std::vector<ConversionError> ItemJob::convertInto(std::unique_ptr<TemporaryOutput>& output) {
    std::string path;
    try {
        output = std::make_unique<TemporaryOutput>(target_);
        path = output->path();
    } catch (const std::system_error&) {
        // The folder takes no file: the writers are sent to a name in it so that they fail, and
        // the item is reported, exactly as they would for the target itself.
        const std::filesystem::path target(target_);
        // For /music/a.mp3 this gives /music/.a.mp3.ulvex-unwritable.
        path = (target.parent_path() / ("." + target.filename().string() + ".ulvex-unwritable")).string();
    }
    if (output) {
        // The disk gets the output while it grows.
        progress_.setOnAdvance([&output] { output->startWriteBack(); });
    }
    std::vector<ConversionError> failures =
        converter_(kind_, source_, path, target_, settings_, progress_, [this](const WavBlockCopy::Block& block) {
            {
                const std::lock_guard lock(mutex_);
                blocks_.push_back(block);
                changed_.notify_all();
            }
            if (onBlock_) onBlock_();
        });
    if (!output) ::unlink(path.c_str());
    if (failures.empty() && output && !progress_.cancelled()) {
        try {
            // Only an uncancelled output without failures is brought to disk. ENOSPC or EDQUOT
            // count as a full disk, and any other error as a device failure.
            output->syncData();
        } catch (const std::system_error& error) {
            const int number = error.code().value();
            failures.push_back({ErrorSource::converter,
                                number == ENOSPC || number == EDQUOT ? kDiskFullError : kDeviceIoError,
                                "Cannot bring the output " + target_ + " to disk: " + error.code().message()});
        }
    }
    return failures;
}

// Each error source has its own no-space code; any other source gives false.
bool lacksSpace(const ConversionError& failure) {
    switch (failure.source) {
        case ErrorSource::converter:
            return failure.code == kDiskFullError;
        case ErrorSource::audioFile:
            return failure.code == kAudioNoSpace;
        case ErrorSource::decoder:
            return failure.code == kDecoderNoSpace;
    }
    return false;
}

bool ItemJob::lackedSpace() const {
    const std::lock_guard lock(mutex_);
    return std::any_of(failures_.begin(), failures_.end(), lacksSpace);
}

void ItemJob::cancel() {
    // Cancels progress first, so a running step stops. A started job is finished by run; a job not
    // yet started is marked finished here, which wakes its waiters.
    progress_.cancel();
    const std::lock_guard lock(mutex_);
    output_.reset();
    if (!started_) {
        finished_ = true;
        changed_.notify_all();
    }
}

bool ItemJob::started() const {
    const std::lock_guard lock(mutex_);
    return started_;
}

bool ItemJob::finished() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

float ItemJob::done() const {
    if (finished()) return 1.0f;
    // A WAV item is at 100 % after its last block, before its files are closed.
    return std::min(progress_.done(), 0.999f);
}

void ItemJob::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_; });
}

std::optional<WavBlockCopy::Block> ItemJob::waitForBlock(size_t index) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, index] { return finished_ || blocks_.size() > index; });
    if (blocks_.size() > index) return blocks_[index];
    // Empty only when the job finished without reaching that block.
    return std::nullopt;
}

std::optional<WavBlockCopy::Block> ItemJob::block(size_t index) const {
    const std::lock_guard lock(mutex_);
    if (blocks_.size() > index) return blocks_[index];
    return std::nullopt;
}

std::vector<ConversionError> ItemJob::failures() const {
    const std::lock_guard lock(mutex_);
    return failures_;
}

TemporaryOutput::Commit ItemJob::commit(bool replace) {
    const std::lock_guard lock(mutex_);
    if (!finished_ || !output_)
        throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "no output for " + target_);
    const TemporaryOutput::Commit result = output_->commit(replace);
    // Only a done commit releases the output; any other result keeps it for another call.
    if (result == TemporaryOutput::Commit::done) output_.reset();
    return result;
}

}  // namespace ulvex::work
