#include "conversion_steps.h"

#include "progress_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ulvex::work {

namespace {

// The level the gain brings the peak to, on the decoder's 24-bit scale.
constexpr int32_t kGainTarget = 8388088;

}  // namespace

std::chrono::microseconds donePollInterval(float done, std::chrono::steady_clock::duration elapsed) {
    constexpr std::chrono::microseconds kShortest{250};
    constexpr std::chrono::microseconds kLongest{10000};
    // Nothing done yet says nothing of the pace.
    if (done <= 0.0f || done >= 1.0f) return kShortest * 4;
    const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    const auto rest = static_cast<double>(spent) * (1.0 - done) / done;
    return std::clamp(std::chrono::microseconds(std::llround(rest / 2)), kShortest, kLongest);
}

float normalisationGain(Mp3Decoder& decoder, const std::string& source, int32_t value) {
    decoder.ScanPeaks(source);
    return gainForPeak(decoder.GetPeakLevel(), value);
}

float gainForPeak(int32_t peak, int32_t value) {
    if (peak == 0) peak = kGainTarget;
    const float gain = static_cast<float>(static_cast<double>(kGainTarget) / peak);
    return static_cast<float>(static_cast<double>(gain) * value / 100.0);
}

AudioError overflowError() {
    return AudioError(kOverflowError, "Overflow");
}
AudioError outOfMemoryError() {
    return AudioError(kOutOfMemoryError, "Out of memory");
}
AudioError divisionByZeroError() {
    return AudioError(kDivisionByZeroError, "Division by zero");
}

WavBlockCopy::WavBlockCopy(AudioFile& read, AudioFile& write, const std::string& source, const std::string& output)
    : read_(read), write_(write) {
    read_.OpenForReading(source, 0, 1);
    if (read_.OpenStatus() < 0) throw AudioError(kNoErrorNumber, "");
    const int64_t length = read_.SampleCount();
    const int32_t channels = read_.ChannelCount();
    if (channels < std::numeric_limits<int16_t>::min() || channels > std::numeric_limits<int16_t>::max())
        throw overflowError();
    write_.OpenForWriting(output, 0);
    // Title, artist and the rest travel with the audio.
    write_.SetTags(read_.InfoTags());
    if (channels == 0) throw divisionByZeroError();
    // The data goes to the writer as it is, at its own rate and channel count.
    write_.SetInputFormat(read_.SampleRate(), channels);
    const double exactBlock = 2.0 / channels * read_.SampleRate();
    if (!(exactBlock >= 1.0 && exactBlock <= std::numeric_limits<int32_t>::max())) throw overflowError();
    block_ = static_cast<int32_t>(std::nearbyint(exactBlock));
    // Whole numbers: float totals stop counting exactly in long files and could end an item early.
    full_ = channels * length;
}

std::optional<WavBlockCopy::Block> WavBlockCopy::next() {
    const std::vector<float> samples = read_.ReadSamples(block_);
    if (samples.empty()) return std::nullopt;
    write_.WriteSamples(samples);
    total_ = std::min(total_ + static_cast<int64_t>(samples.size()), full_);
    return Block{percentOfElements(total_, full_), total_ == full_};
}

}  // namespace ulvex::work
