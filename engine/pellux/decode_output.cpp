#include "decode_output.h"

#include "pellux.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

namespace pellux {

bool mayPassRiffSizes(const MpegReader& reader, long outRate, int outChannels) {
    constexpr double kLengthMargin = 1.5;
    constexpr double kRiffBytes = 4294967295.0;
    const double bytes = reader.longestSeconds() * kLengthMargin * static_cast<double>(outRate) * outChannels * 2.0;
    return bytes > kRiffBytes * 0.75;
}

ulvex::tags::TagMap wavTags(const MpegReader& reader) noexcept {
    try {
        ulvex::tags::TagMap tags = reader.infoTags();
        if (!tags.empty()) tags.emplace("ISFT", "Ulvex Converter");
        return tags;
    } catch (const std::exception&) {
        return {};
    }
}

float peakOf(const float* samples, size_t count) {
    // Eight running maxima: a single one waits on itself sample after sample, and the compiler may
    // not reorder a float max into vector lanes on its own.
    constexpr size_t kLanes = 8;
    std::array<float, kLanes> most{};
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (size_t lane = 0; lane < kLanes; ++lane) most[lane] = std::max(most[lane], std::fabs(samples[i + lane]));
    float peak = *std::max_element(most.begin(), most.end());
    for (; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

int32_t peakLevel(float peak) {
    const double level = std::round(static_cast<double>(peak) * PELLUX_PEAK_FULL_SCALE);
    return static_cast<int32_t>(std::min(level, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace pellux
