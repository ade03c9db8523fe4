#pragma once

#include "mpeg_reader.h"
#include "tag_text.h"

#include <cstddef>
#include <cstdint>

namespace pellux {

// Whether the WAV may pass the 4 GiB that RIFF sizes can state, judged from the source as it is
// opened; with room for libmpg123's length to be an estimate that falls short.
bool mayPassRiffSizes(const MpegReader& reader, long outRate, int outChannels);

// The source's text fields for the WAV, with the converter named beside them; none when the source
// has none. Tags never stop a conversion: when they cannot be had, the WAV goes without.
ulvex::tags::TagMap wavTags(const MpegReader& reader) noexcept;

// The largest magnitude among samples, full scale 1.0.
float peakOf(const float* samples, size_t count);

// A peak (full scale 1.0) on GetPeakLevel's scale.
int32_t peakLevel(float peak);

}  // namespace pellux
