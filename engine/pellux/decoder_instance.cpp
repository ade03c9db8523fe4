/*
 * Runs one decoder. open records the output, and decode starts a worker thread that runs
 * decodeInto and stores its result. close joins that worker and hands back the result. scanPeaks
 * reads a source on the caller's thread. It uses open and cancel counters to drop a peak that a
 * later open or cancel has made stale. The mutex serialises the calls that touch the worker.
 * Atomics hold the values that the worker, the scan and the pollers share. Callers poll done until
 * it reaches 1.0.
 */
#include "decoder_instance.h"

#include "decode_output.h"
#include "mpeg_reader.h"
#include "pcm_converter.h"
#include "pellux.h"
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <vector>

namespace pellux {

namespace {

// Frames decoded per step: small enough for quick cancels, large enough to keep the overhead low.
constexpr size_t kBlockFrames = 4096;
// Outputs with more than two channels are refused by validOutput.
constexpr int kMaxChannels = 2;

// Zero for either value means "the source's". For example, 44100 Hz with 2 channels passes, while
// 3 channels or 800000 Hz fails.
bool validOutput(int32_t freq, int32_t nch) {
    return freq >= 0 && freq <= 768000 && nch >= 0 && nch <= kMaxChannels;
}

}  // namespace

DecoderInstance::~DecoderInstance() {
    // Bumping the cancel count makes any running scan stop. stopWorker then joins the decode
    // worker before the members go away.
    std::lock_guard lock(mutex_);
    ++cancelCount_;
    stopWorker();
}

int32_t DecoderInstance::open(const std::string& wavPath, int32_t freq, int32_t nch) {
    std::lock_guard lock(mutex_);
    // Stops and joins any previous worker and drops its result, so each open starts from a clean
    // state.
    closeLocked();
    // Marks any scan already in progress as stale, so it will not set peak_.
    ++openCount_;
    peak_ = 0;
    done_ = 0.0f;
    result_ = PELLUX_OK;
    // closeLocked has left opened_ false, so after a refused output a later decode fails with
    // PELLUX_OUTPUT_UNWRITABLE.
    if (!validOutput(freq, nch)) return PELLUX_OUTPUT_UNWRITABLE;
    // Only remembered: the file is created when the first audio arrives, so a source without audio
    // leaves no empty WAV behind.
    output_ = Output{wavPath, freq, nch};
    opened_ = true;
    return PELLUX_OK;
}

int32_t DecoderInstance::close() {
    std::lock_guard lock(mutex_);
    return closeLocked();
}

// The worker is joined before result_ is read, so the returned value is final. Closing when
// nothing is open returns PELLUX_OK.
int32_t DecoderInstance::closeLocked() {
    stopWorker();
    if (!opened_) return PELLUX_OK;
    opened_ = false;
    const int32_t result = result_;
    result_ = PELLUX_OK;
    return result;
}

int32_t DecoderInstance::decode(const std::string& mpegPath, float vol) {
    std::lock_guard lock(mutex_);
    // Joins a worker still running from an earlier decode before starting another on the same
    // output.
    stopWorker();
    done_ = 0.0f;
    result_ = PELLUX_OK;
    // Decoding without an open output records the failure and sets done to 1.0, so a caller
    // polling done does not wait forever.
    if (!opened_) {
        result_ = PELLUX_OUTPUT_UNWRITABLE;
        done_ = 1.0f;
        return PELLUX_OUTPUT_UNWRITABLE;
    }
    // Cleared only after the previous worker has been joined, so the old worker cannot see the new
    // run's flag.
    stop_ = false;
    try {
        // std::thread copies its arguments, so the worker decodes into its own copy of output_ and
        // mpegPath.
        worker_ = std::thread(&DecoderInstance::run, this, mpegPath, vol, output_);
    } catch (const std::system_error&) {
        result_ = PELLUX_WRITE_FAILED;
        done_ = 1.0f;
        return PELLUX_WRITE_FAILED;
    }
    return PELLUX_OK;
}

int32_t DecoderInstance::cancel() {
    std::lock_guard lock(mutex_);
    // Bumping the count stops a running scan, and stopWorker stops and joins a decode. A stopped
    // decode still finishes the WAV it has written, and its run still sets done to 1.0.
    ++cancelCount_;
    stopWorker();
    return PELLUX_OK;
}

void DecoderInstance::stopWorker() {
    // Set even when no worker exists; decode clears it before starting the next worker.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void DecoderInstance::run(const std::string& source, float vol, const Output& output) {
    // The result is stored before done, so a caller that sees 1.0 also sees this result.
    result_ = decodeInto(source, vol, output);
    // Set last: 1.0 tells the caller that the WAV is complete and the result is final.
    done_ = 1.0f;
}

int32_t DecoderInstance::decodeInto(const std::string& source, float vol, const Output& output) {
    MpegReader reader;
    const int32_t opened = reader.open(source);
    // A source that cannot be opened returns its code, and no WAV is created.
    if (opened != PELLUX_OK) return opened;

    const long outRate = output.freq > 0 ? output.freq : reader.rate();
    const int outChannels = output.nch > 0 ? output.nch : reader.channels();
    PcmConverter converter(reader.rate(), reader.channels(), outRate, outChannels, vol);
    // A conversion the converter cannot set up is reported as an output that cannot be written.
    if (!converter.ok()) return PELLUX_OUTPUT_UNWRITABLE;

    WavWriter wav;
    // Sized in source channels, since the reader fills it before any conversion.
    std::vector<float> decoded(kBlockFrames * static_cast<size_t>(reader.channels()));
    std::vector<int16_t> pcm;
    // Creates the WAV only when the first non-empty block arrives. Write failures are sorted into
    // too long, out of space or plain write failure.
    const auto put = [&]() -> int32_t {
        if (pcm.empty()) return PELLUX_OK;
        if (!wav.isOpen() &&
            !wav.create(output.path, outRate, outChannels, mayPassRiffSizes(reader, outRate, outChannels)))
            return PELLUX_OUTPUT_UNWRITABLE;
        if (wav.write(pcm.data(), pcm.size())) return PELLUX_OK;
        if (wav.tooLong()) return PELLUX_WAV_TOO_LONG;
        return wav.outOfSpace() ? PELLUX_NO_SPACE : PELLUX_WRITE_FAILED;
    };

    int32_t result = PELLUX_OK;
    bool sawAudio = false;
    while (result == PELLUX_OK && !stop_) {
        const size_t frames = reader.read(decoded.data(), kBlockFrames);
        // Zero frames means either the end of the source or a read failure; readFailure tells the
        // two apart below.
        if (frames == 0) break;
        sawAudio = true;
        converter.convert(decoded.data(), frames, pcm);
        result = put();
        // Below 1.0 until the output is complete.
        done_ = static_cast<float>(std::min(reader.progress(), 0.999));
    }
    // Audio cut short by a failing disk is a failure, not a shorter file.
    if (result == PELLUX_OK) result = reader.readFailure();
    // The converter's held-back samples are flushed only after a clean end that was not stopped.
    if (result == PELLUX_OK && !stop_) {
        converter.finish(pcm);
        result = put();
    }
    // Always called, even after a failure or a stop, so a WAV that was created is finished. Its
    // own failure counts only if nothing failed earlier.
    if (!wav.finish(wavTags(reader)) && result == PELLUX_OK)
        result = wav.outOfSpace() ? PELLUX_NO_SPACE : PELLUX_WRITE_FAILED;
    // A run that ends without a single frame, and without being stopped, means the source held no
    // MPEG audio.
    if (result == PELLUX_OK && !sawAudio && !stop_) return PELLUX_NOT_MPEG;
    return result;
}

// Captures both counters at the start. A later open or cancel changes them, and that decides what
// this scan may record.
int32_t DecoderInstance::scanPeaks(const std::string& mpegPath) {
    // Runs on the caller's thread without the lock, so that close and cancel stay responsive.
    const uint64_t openAtStart = openCount_;
    const uint64_t cancelAtStart = cancelCount_;
    MpegReader reader;
    const int32_t opened = reader.open(mpegPath);
    if (opened != PELLUX_OK) return opened;

    std::vector<float> decoded(kBlockFrames * static_cast<size_t>(reader.channels()));
    float peak = 0.0f;
    bool sawAudio = false;
    // The scan stops as soon as any cancel, or the destructor, bumps the cancel count.
    while (cancelCount_ == cancelAtStart) {
        const size_t frames = reader.read(decoded.data(), kBlockFrames);
        if (frames == 0) break;
        sawAudio = true;
        const size_t samples = frames * static_cast<size_t>(reader.channels());
        peak = std::max(peak, peakOf(decoded.data(), samples));
    }
    // A cancelled scan returns PELLUX_OK and leaves peak_ as it was.
    if (cancelCount_ != cancelAtStart) return PELLUX_OK;
    if (reader.readFailure() != PELLUX_OK) return reader.readFailure();
    if (!sawAudio) return PELLUX_NOT_MPEG;
    // If an open came after the scan began, peak_ belongs to that newer output and is left
    // untouched.
    if (openCount_ == openAtStart) peak_ = pellux::peakLevel(peak);
    return PELLUX_OK;
}

}  // namespace pellux
