#include "batch_converter.h"

#include "batch_messages.h"
#include "file_system.h"
#include "output_path.h"
#include "progress_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace ulvex {

namespace {

// The numbers and words the converter has always reported for these failures.
AudioError overflowError() {
    return AudioError(6, "Overflow");
}
AudioError outOfMemoryError() {
    return AudioError(7, "Out of memory");
}
AudioError divisionByZeroError() {
    return AudioError(11, "Division by zero");
}

}  // namespace

BatchConverter::Next BatchConverter::convertWavToMp3(const std::string& source) {
    targetPath_ = outputPath(source, settings_, ".mp3");
    sourcePath_ = source;
    std::optional<AudioError> failure;
    try {
        if (!fs::fileExists(source)) {
            ++tally_.failed;
            tell(missingSourceMessage(source));
            return finishWavItem();
        }
        if (fs::fileExists(targetPath_) && !askOverwrite(targetPath_)) {
            ++tally_.kept;
            return finishWavItem();
        }
        return copyWavBlocks();
    } catch (const AudioError& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        failure = outOfMemoryError();
    }
    ++tally_.failed;
    reportError(failure->number(), failure->what());
    return finishWavItem();
}

BatchConverter::Next BatchConverter::copyWavBlocks() {
    audioRead_.OpenForReading(sourcePath_, 0, 1);
    if (audioRead_.OpenStatus() < 0) throw AudioError(0, "");
    const int64_t length = audioRead_.SampleCount();
    const int32_t channels = audioRead_.ChannelCount();
    if (channels < std::numeric_limits<int16_t>::min() || channels > std::numeric_limits<int16_t>::max())
        throw overflowError();
    audioWrite_.OpenForWriting(targetPath_, 0);
    // Title, artist and the rest travel with the audio.
    audioWrite_.SetTags(audioRead_.InfoTags());
    if (channels == 0) throw divisionByZeroError();
    // The data goes to the writer as it is, at its own rate and channel count.
    audioWrite_.SetInputFormat(audioRead_.SampleRate(), channels);
    const double exactBlock = 2.0 / channels * audioRead_.SampleRate();
    if (!(exactBlock >= 1.0 && exactBlock <= std::numeric_limits<int32_t>::max())) throw overflowError();
    const auto block = static_cast<int32_t>(std::nearbyint(exactBlock));

    // Whole numbers: float totals stop counting exactly in long files and could end an item early.
    const int64_t full = channels * length;
    int64_t total = 0;
    for (;;) {
        std::vector<float> samples;
        try {
            samples = audioRead_.ReadSamples(block);
        } catch (const AudioError&) {
            // A source that failed part-way leaves no part of an MP3 under the final name.
            closeWavObjects();
            std::remove(targetPath_.c_str());
            throw;
        }
        if (samples.empty()) return finishWrittenWavItem();
        audioWrite_.WriteSamples(samples);
        total = std::min(total + static_cast<int64_t>(samples.size()), full);
        showProgress(percentOfElements(total, full));
        yieldToEvents(1);
        if (total == full) return finishWrittenWavItem();
        if (cancelRequested_) {
            closeWavItem();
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
    if (closeWavItem())
        ++tally_.written;
    else
        ++tally_.failed;
    return Next::advance;
}

bool BatchConverter::closeWavItem() {
    const std::optional<AudioError> failure = closeWavObjects();
    if (failure) reportError(failure->number(), failure->what());
    return !failure;
}

std::optional<AudioError> BatchConverter::closeWavObjects() {
    std::optional<AudioError> failure;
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
