/*
 * Converts a WAV item to MP3, either by copying its blocks on the UI thread or by following a
 * worker's job when work ahead exists. Both ways first check the source, the protected target and
 * the overwrite answer. Each item is counted in the tally at most once, and not at all when it is
 * cancelled. Progress is shown block by block with event-loop yields between blocks, so a cancel
 * is seen after any block that is not the last.
 */
#include "batch_converter.h"

#include "batch_messages.h"
#include "conversion_steps.h"
#include "file_system.h"
#include "output_path.h"

#include <cstdio>
#include <new>
#include <utility>

namespace ulvex {

BatchConverter::Next BatchConverter::convertWavToMp3(const std::string& source) {
    targetPath_ = outputPath(source, settings_, ".mp3");
    sourcePath_ = source;
    // Holds the error caught by either handler, so that the tally and the report happen once,
    // after the try block.
    std::optional<AudioError> failure;
    try {
        if (!fs::fileExists(source)) {
            ++tally_.failed;
            tell(missingSourceMessage(source));
            return finishWavItem();
        }
        if (const auto why = protectedTarget(targetPath_)) {
            ++tally_.failed;
            reportError({ErrorSource::converter, kFileAlreadyExistsError, *why});
            return finishWavItem();
        }
        const bool targetExists = fs::fileExists(targetPath_);
        if (targetExists && !askOverwrite(targetPath_)) {
            ++tally_.kept;
            return finishWavItem();
        }
        replaceTarget_ = targetExists;
        return workAhead_ ? convertWavJob() : copyWavBlocks();
    } catch (const AudioError& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an AudioError and is reported like any other failure.
        failure = work::outOfMemoryError();
    }
    ++tally_.failed;
    reportError(failure->error());
    return finishWavItem();
}

BatchConverter::Next BatchConverter::copyWavBlocks() {
    work::WavBlockCopy copy(audioRead_, audioWrite_, sourcePath_, targetPath_);
    for (;;) {
        std::optional<work::WavBlockCopy::Block> block;
        try {
            block = copy.next();
        } catch (const AudioError&) {
            // A source that failed part-way leaves no part of an MP3 under the final name.
            closeWavObjects();
            // The target is removed after both files are closed. The rethrown error reaches
            // convertWavToMp3, which counts and reports it.
            std::remove(targetPath_.c_str());
            throw;
        }
        if (!block) return finishWrittenWavItem();
        showProgress(block->percent);
        yieldToEvents(1);
        if (block->last) return finishWrittenWavItem();
        // Checked only after a block that is not the last, so a cancel during the final block
        // still completes the item. A cancelled item is closed but neither counted nor advanced.
        if (cancelRequested_) {
            closeWavItem();
            return Next::stop;
        }
        yieldToEvents(4);
    }
}

BatchConverter::Next BatchConverter::convertWavJob() {
    current_ = takeJob(work::ItemKind::wavToMp3);
    // The same steps as the copy above, each block shown once the worker has written it.
    for (size_t index = 0;; ++index) {
        // An empty result means no more blocks will come. The job is then waited for before its
        // failures are read.
        const auto block = current_->waitForBlock(index);
        if (block) {
            showProgress(block->percent);
            yieldToEvents(1);
        }
        if (!block || block->last) {
            const std::shared_ptr<work::ItemJob> job = std::exchange(current_, nullptr);
            job->wait();
            const std::vector<ConversionError> failures = job->failures();
            if (failures.empty() && nameOutput(*job))
                ++tally_.written;
            else
                ++tally_.failed;
            for (const auto& failure : failures) reportError(failure);
            return Next::advance;
        }
        if (cancelRequested_) {
            // A cancel drops this job and all the work ahead, and counts nothing.
            dropWork();
            return Next::stop;
        }
        yieldToEvents(4);
    }
}

BatchConverter::Next BatchConverter::finishWavItem() {
    closeWavItem();
    return Next::advance;
}

BatchConverter::Next BatchConverter::finishWrittenWavItem() {
    // An output that cannot be closed is not complete.
    if (closeWavItem()) {
        ++tally_.written;
        rememberWritten(targetPath_);
    } else {
        ++tally_.failed;
    }
    return Next::advance;
}

// True only when both closes succeeded. Only the first close error is reported.
bool BatchConverter::closeWavItem() {
    const std::optional<AudioError> failure = closeWavObjects();
    if (failure) reportError(failure->error());
    return !failure;
}

std::optional<AudioError> BatchConverter::closeWavObjects() {
    std::optional<AudioError> failure;
    // Both objects are closed even when the first one throws.
    for (AudioFile* file : {&audioRead_, &audioWrite_}) {
        try {
            file->CloseAudio();
        } catch (const AudioError& error) {
            if (!failure) failure = error;
        }
    }
    return failure;
}

}  // namespace ulvex
