#pragma once

#include "mpeg_reader.h"
#include "segment_plan.h"
#include "split_progress.h"
#include "wav_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulvex::segments {

// The source as the survey found it and the output asked for.
struct DecodeFormat {
    pellux::MpegReader::FrameIndex frames;  // the whole source's, for exact seeks
    int ringOffset = 0;                     // where seeks start for the floats of a decode from the start
    long inRate = 0;
    int inChannels = 0;
    long outRate = 0;
    int outChannels = 0;
    float gain = 1.0f;
};

// What one segment's decoder did: the WAV's samples of its part written, or for a scan (no WAV) the
// peak of the decoded samples of its part, before the gain.
struct DecodedSegment {
    int64_t written = 0;  // output samples per channel
    float peak = 0.0f;
    int32_t status = 0;  // the decoder library's result
    double seconds = 0.0;
};

// The decoder library's result for a write the WAV refused.
int32_t writeFailure(const pellux::WavWriter& wav);

// The output sample at which a source sample lands; a whole number at the plan's cuts.
int64_t outputAt(const DecodeFormat& format, int64_t sample);

// Decodes segment `index` of the plan on the calling thread with a decoder of its own, started where
// its output is exactly what a decode from the start gives at that place, and writes its part into
// the WAV where it belongs (no WAV: the peak only). Returns early once progress says cancelled.
DecodedSegment decodeSegment(const std::string& mpegPath, const DecodeFormat& format, pellux::WavWriter* wav,
                             const std::vector<Segment>& plan, size_t index, SplitProgress& progress);

}  // namespace ulvex::segments
