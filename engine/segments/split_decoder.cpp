#include "split_decoder.h"

#include "decode_output.h"
#include "mpeg_reader.h"
#include "pellux.h"
#include "run_segments.h"
#include "segment_decoder.h"
#include "wav_writer.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace ulvex::segments {

namespace {

constexpr int32_t kMaxChannels = 2;

// What the whole source tells before its segments are decoded.
struct Source {
    int32_t status = PELLUX_OK;
    DecodeFormat format;
    bool roomFor64BitSizes = false;
    tags::TagMap tags;
    std::vector<Segment> plan;
};

Source survey(const std::string& mpegPath, int32_t freq, int32_t nch, float gain, const SegmentPolicy& policy) {
    Source source;
    pellux::MpegReader reader;
    source.status = reader.open(mpegPath);
    if (source.status != PELLUX_OK) return source;
    source.format = {
        {},  0, reader.rate(), reader.channels(), freq > 0 ? freq : reader.rate(), nch > 0 ? nch : reader.channels(),
        gain};
    // Judged before the scan, from the same estimate the decoder library sees.
    source.roomFor64BitSizes = pellux::mayPassRiffSizes(reader, source.format.outRate, source.format.outChannels);
    const int64_t length = reader.scanLength();
    source.status = reader.readFailure();
    source.format.frames = reader.frameIndex();
    source.tags = pellux::wavTags(reader);
    // Cuts where source and output samples meet: a whole number of both, and on MPEG-1's frame grid.
    const long common = std::gcd(source.format.inRate, source.format.outRate);
    const int64_t grid = std::lcm<int64_t>(1152, source.format.inRate / common);
    source.plan = length > 0
                      ? planSegments(length, static_cast<int32_t>(reader.rate()), static_cast<int32_t>(grid), policy)
                      : std::vector<Segment>{{0, 0}};
    if (source.plan.size() > 1) {
        // Where seeks land on the floats of a decode from the start, found at the first cut. A source
        // where no seek does is decoded whole, and so is MPEG-2 and 2.5: after a seek libmpg123's
        // frames of one granule drift from a decode from the start in the last bits.
        source.format.ringOffset =
            reader.samplesPerFrame() == 1152
                ? pellux::MpegReader::ringOffsetAt(mpegPath, source.format.frames, source.plan[1].first)
                : -1;
        if (source.format.ringOffset < 0) source.plan = {{0, length}};
    }
    return source;
}

bool validOutput(int32_t freq, int32_t nch) {
    return freq >= 0 && freq <= 768000 && nch >= 0 && nch <= kMaxChannels;
}

std::vector<DecodedSegment> decodeAll(const std::string& mpegPath, const Source& source,
                                      const std::vector<Segment>& plan, pellux::WavWriter* wav, int threads,
                                      SplitProgress& progress) {
    std::vector<DecodedSegment> decoded(plan.size());
    runSegments(plan.size(), threads, progress,
                [&](size_t i) { decoded[i] = decodeSegment(mpegPath, source.format, wav, plan, i, progress); });
    return decoded;
}

// The first failure in the order of the segments, as a decode from the start meets it.
int32_t firstFailure(const std::vector<DecodedSegment>& decoded) {
    for (const DecodedSegment& segment : decoded)
        if (segment.status != PELLUX_OK) return segment.status;
    return PELLUX_OK;
}

// Every segment but the last gave exactly its part: else the source held less audio than its frames
// announced, and the parts would not meet.
bool partsMeet(const std::vector<DecodedSegment>& decoded, const std::vector<Segment>& plan,
               const DecodeFormat& format) {
    for (size_t i = 0; i + 1 < plan.size(); ++i)
        if (decoded[i].written != outputAt(format, plan[i].end) - outputAt(format, plan[i].first)) return false;
    return true;
}

}  // namespace

SplitDecodeResult decodeSplit(const SplitDecodeJob& job, SplitProgress& progress) {
    SplitDecodeResult result;
    if (!validOutput(job.freq, job.nch)) {
        result.status = PELLUX_OUTPUT_UNWRITABLE;
        return result;
    }
    const Source source = survey(job.mpegPath, job.freq, job.nch, job.gain, job.policy);
    result.status = source.status;
    result.segments = source.plan.size();
    if (source.status != PELLUX_OK) return result;
    if (source.plan.back().end == 0) {
        result.status = PELLUX_NOT_MPEG;
        return result;
    }
    pellux::WavWriter wav;
    const std::vector<Segment> whole{{0, source.plan.back().end}};
    for (const std::vector<Segment>* plan : {&source.plan, &whole}) {
        if (!wav.create(job.wavPath, source.format.outRate, source.format.outChannels, source.roomFor64BitSizes)) {
            result.status = PELLUX_OUTPUT_UNWRITABLE;
            return result;
        }
        if (!wav.flushHeader()) {
            result.status = writeFailure(wav);
            wav.finish();
            return result;
        }
        const std::vector<DecodedSegment> decoded = decodeAll(job.mpegPath, source, *plan, &wav, job.threads, progress);
        result.segments = plan->size();
        result.segmentSeconds.clear();
        for (const DecodedSegment& segment : decoded) result.segmentSeconds.push_back(segment.seconds);
        result.status = firstFailure(decoded);
        if (progress.cancelled || result.status != PELLUX_OK) {
            wav.finish();
            return result;
        }
        if (partsMeet(decoded, *plan, source.format)) break;
        progress.samplesDone = 0;
    }
    if (!wav.finish(source.tags)) {
        result.status = writeFailure(wav);
        return result;
    }
    result.completed = true;
    return result;
}

std::vector<Segment> planDecode(const std::string& mpegPath, const SegmentPolicy& policy) {
    pellux::MpegReader reader;
    if (reader.open(mpegPath) != PELLUX_OK) return {};
    const auto samples = static_cast<int64_t>(reader.longestSeconds() * static_cast<double>(reader.rate()));
    return planSegments(samples, static_cast<int32_t>(reader.rate()), 1152, policy);
}

SplitPeakResult scanPeaksSplit(const std::string& mpegPath, const SegmentPolicy& policy, int threads,
                               SplitProgress& progress) {
    SplitPeakResult result;
    const Source source = survey(mpegPath, 0, 0, 1.0f, policy);
    result.status = source.status;
    if (source.status != PELLUX_OK) return result;
    const std::vector<DecodedSegment> decoded = decodeAll(mpegPath, source, source.plan, nullptr, threads, progress);
    result.status = firstFailure(decoded);
    float peak = 0.0f;
    for (const DecodedSegment& segment : decoded) peak = std::max(peak, segment.peak);
    if (result.status == PELLUX_OK) result.level = pellux::peakLevel(peak);
    return result;
}

}  // namespace ulvex::segments
