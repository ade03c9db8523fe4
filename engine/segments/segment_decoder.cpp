#include "segment_decoder.h"

#include "decode_output.h"
#include "mpeg_reader.h"
#include "pcm_converter.h"
#include "pellux.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <optional>

namespace ulvex::segments {

namespace {

constexpr size_t kBlockFrames = 4096;
constexpr size_t kWriteBytes = 1 << 18;
// Source samples the rate converter takes in before a segment's first one, so that its filter has
// the same past as in a decode from the start. Its floats still round differently where its blocks
// lie otherwise: a resampled sample may differ by 1 in the last bit of the 16.
constexpr int64_t kResamplerPreroll = 16384;

}  // namespace

int32_t writeFailure(const pellux::WavWriter& wav) {
    if (wav.tooLong()) return PELLUX_WAV_TOO_LONG;
    return wav.outOfSpace() ? PELLUX_NO_SPACE : PELLUX_WRITE_FAILED;
}

int64_t outputAt(const DecodeFormat& format, int64_t sample) {
    return sample * format.outRate / format.inRate;
}

DecodedSegment decodeSegment(const std::string& mpegPath, const DecodeFormat& format, pellux::WavWriter* wav,
                             const std::vector<Segment>& plan, size_t index, SplitProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    const Segment& segment = plan[index];
    const bool last = index + 1 == plan.size();
    const bool resampled = format.inRate != format.outRate;
    DecodedSegment result;

    pellux::MpegReader reader;
    result.status = reader.open(mpegPath);
    if (result.status != PELLUX_OK) return result;
    // The rate converter's filter runs over the samples before the segment; cuts and start lie where
    // input and output samples meet, so the output's positions are whole numbers.
    const int64_t step = format.inRate / std::gcd(format.inRate, format.outRate);
    const int64_t start =
        resampled ? std::max<int64_t>((segment.first - kResamplerPreroll) / step * step, 0) : segment.first;
    reader.useFrameIndex(format.frames);
    if (start > 0 && !reader.seek(start, format.ringOffset)) {
        result.status = PELLUX_NOT_MPEG;
        return result;
    }
    const int64_t keepFrom = outputAt(format, segment.first) - outputAt(format, start);
    const int64_t keepTo = last ? INT64_MAX : outputAt(format, segment.end) - outputAt(format, start);
    const auto outChannels = static_cast<size_t>(format.outChannels);
    const uint64_t offset = static_cast<uint64_t>(outputAt(format, segment.first)) * outChannels * sizeof(int16_t);

    std::optional<pellux::PcmConverter> converter;
    if (wav) {
        converter.emplace(format.inRate, format.inChannels, format.outRate, format.outChannels, format.gain);
        if (!converter->ok()) {
            result.status = PELLUX_OUTPUT_UNWRITABLE;
            return result;
        }
    }
    const auto channels = static_cast<size_t>(format.inChannels);
    std::vector<float> decoded(kBlockFrames * channels);
    std::vector<int16_t> pcm;
    int64_t position = start;  // source samples read
    int64_t made = 0;          // output samples made
    // Written a quarter MiB at a time: the segments' writers take turns at the file's lock.
    std::vector<int16_t> pending;
    int64_t pendingFrom = 0;  // output samples of the part before pending
    const auto writePending = [&] {
        if (pending.empty() || result.status != PELLUX_OK) return;
        const uint64_t at = offset + static_cast<uint64_t>(pendingFrom) * outChannels * sizeof(int16_t);
        if (!wav->writeAt(at, pending.data(), pending.size())) result.status = writeFailure(*wav);
        pendingFrom += static_cast<int64_t>(pending.size() / outChannels);
        pending.clear();
    };
    const auto keep = [&] {
        const int64_t count = static_cast<int64_t>(pcm.size() / outChannels);
        const int64_t first = std::clamp<int64_t>(keepFrom - made, 0, count);
        const int64_t end = std::clamp<int64_t>(keepTo - made, 0, count);
        if (end > first && result.status == PELLUX_OK) {
            pending.insert(pending.end(), pcm.begin() + first * static_cast<int64_t>(outChannels),
                           pcm.begin() + end * static_cast<int64_t>(outChannels));
            result.written += end - first;
            if (pending.size() * sizeof(int16_t) >= kWriteBytes) writePending();
        }
        made += count;
    };
    while (!progress.cancelled && made < keepTo && result.status == PELLUX_OK) {
        if (!converter && position >= segment.end && !last) break;
        const size_t frames = reader.read(decoded.data(), kBlockFrames);
        if (frames == 0) {
            if (converter) {
                converter->finish(pcm);
                keep();
            }
            break;
        }
        const int64_t ownFirst = std::clamp<int64_t>(segment.first - position, 0, static_cast<int64_t>(frames));
        const int64_t ownEnd = last ? static_cast<int64_t>(frames)
                                    : std::clamp<int64_t>(segment.end - position, 0, static_cast<int64_t>(frames));
        // The scan: the peak of the segment's own samples, as a scan from the start finds it.
        if (!converter && ownEnd > ownFirst)
            result.peak =
                std::max(result.peak, pellux::peakOf(decoded.data() + static_cast<size_t>(ownFirst) * channels,
                                                     static_cast<size_t>(ownEnd - ownFirst) * channels));
        if (ownEnd > ownFirst) progress.samplesDone += ownEnd - ownFirst;
        position += static_cast<int64_t>(frames);
        if (converter) {
            converter->convert(decoded.data(), frames, pcm);
            keep();
        }
    }
    if (!progress.cancelled) writePending();
    if (result.status == PELLUX_OK) result.status = reader.readFailure();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace ulvex::segments
