#include "decode_output.h"

#include "pellux.h"

#include <algorithm>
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

int32_t peakLevel(float peak) {
    const double level = std::round(static_cast<double>(peak) * PELLUX_PEAK_FULL_SCALE);
    return static_cast<int32_t>(std::min(level, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace pellux
