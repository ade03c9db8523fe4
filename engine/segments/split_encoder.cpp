/*
 * Encodes a WAV into one MP3 by cutting it into segments on the encoder's frame grid, encoding
 * each with encodeSegment under runSegments, and joining their frames into the output descriptor
 * through JoinedStream. planFor reads the source's length, rate and channels, then uses a probe
 * LameEncoder to get the frame size and output rate the cuts depend on. encodeSplit runs
 * encodePlan on that plan. If a segment's main data finds no room at a joint, it runs encodePlan
 * again with the whole source as one segment. The ID3v2 tag and the info frame are written last,
 * at the file's start before the joined frames.
 */
#include "split_encoder.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "info_tag.h"
#include "joined_stream.h"
#include "lame_encoder.h"
#include "lame_writer.h"
#include "mp3_joint.h"
#include "run_segments.h"
#include "segment_encoder.h"
#include "sndfile_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace ulvex::segments {

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
[[noreturn]] void failWrite() {
    throw mp3WriteFailure(errno, "the MP3 file");
}

// Loops over partial pwrite results, so every byte lands at its own offset without moving the
// descriptor's file position. For example, 417 bytes with a first write of 300 go on with 117
// bytes at offset + 300. EINTR retries, and a zero or other negative result throws.
void writeAt(int fd, const std::vector<unsigned char>& bytes, uint64_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) failWrite();
        done += static_cast<size_t>(wrote);
    }
}

// Encodes and joins the plan's segments; nullopt when a segment's main data found no room at its joint.
std::optional<SplitEncodeResult> encodePlan(const SplitEncodeJob& job, const SegmentJob& segmentJob,
                                            const std::vector<Segment>& plan, int64_t samples,
                                            SplitProgress& progress) {
    // One slot per segment; each worker call fills only slot i.
    std::vector<std::optional<EncodedSegment>> encoded(plan.size());
    runSegments(plan.size(), job.threads, progress,
                [&](size_t i) { encoded[i].emplace(encodeSegment(segmentJob, plan, i, progress)); });
    SplitEncodeResult result;
    result.segments = plan.size();
    // A cancelled run may leave slots empty, and every step below dereferences them, so it must
    // stop here with completed still false.
    if (progress.cancelled) return result;

    const size_t count = plan.size();
    const std::vector<unsigned char> id3v2Tag = encoded[0]->id3v2Tag;
    // A copy, since completeInfoFrame rewrites it for the whole stream.
    std::vector<unsigned char> info = encoded[0]->infoFrame;
    const int32_t encoderDelay = encoded[0]->encoderDelay;
    const int64_t totalFrames = encoded[count - 1]->endFrame();
    JoinedStream stream(job.outputFd, id3v2Tag.size() + info.size(), totalFrames);
    for (size_t i = 0; i < count; ++i) {
        // Segment i contributes the frames from its own cut to the next cut. With 1152-sample
        // frames and cuts at 0 and 1152000, segment 0 gives frames 0 to 1000.
        const int64_t from = plan[i].first / segmentJob.frameSamples;
        const int64_t to = i + 1 < count ? plan[i + 1].first / segmentJob.frameSamples : totalFrames;
        if (!stream.append(*encoded[i], from, to)) return std::nullopt;
        result.segmentSeconds.push_back(encoded[i]->seconds);
        // A segment is freed only once the next one has been appended.
        if (i > 0) encoded[i - 1].reset();
    }
    StreamSummary summary = stream.finish(static_cast<uint32_t>(info.size()));
    // One segment is LAME's own stream, whose info frame LAME completed itself.
    if (count > 1 && !info.empty()) {
        // Padding is the samples the frames hold beyond the delay and the source. For example, 100
        // frames of 1152 = 115200, minus a delay of 576 and 113000 samples, gives 1624.
        summary.padding = static_cast<int32_t>(totalFrames * segmentJob.frameSamples - encoderDelay - samples);
        completeInfoFrame(info, summary);
    }
    writeAt(job.outputFd, id3v2Tag, 0);
    writeAt(job.outputFd, info, id3v2Tag.size());
    // Cuts the file to the tag plus the byte count finish reported.
    if (::ftruncate(job.outputFd, static_cast<off_t>(id3v2Tag.size() + summary.bytes)) != 0) failWrite();
    result.completed = true;
    return result;
}

// The source's length and the plan's cuts on the encoder's frame grid.
struct EncodePlan {
    int64_t samples = 0;
    int32_t frameSamples = 0;
    std::vector<Segment> segments;
};

EncodePlan planFor(const std::string& wavPath, const LameMp3Format::Settings& settings, const SegmentPolicy& policy) {
    SndfileReader reader;
    reader.open(wavPath);
    EncodePlan plan;
    plan.samples = reader.frames();
    const int32_t rate = reader.rate();
    const int32_t channels = reader.channels();
    reader.close();
    const LameEncoder probe(settings, rate, channels, {}, false);
    // The probe encoder exists only to report the frame size and output rate.
    plan.frameSamples = probe.frameSamples();
    // LAME's resampler would put a segment's frames off the grid: a resampled item stays whole.
    plan.segments = probe.outputRate() == rate ? planSegments(plan.samples, rate, plan.frameSamples, policy)
                                               : std::vector<Segment>{{0, plan.samples}};
    return plan;
}

}  // namespace

std::vector<Segment> planEncode(const std::string& wavPath, const LameMp3Format::Settings& settings,
                                const SegmentPolicy& policy) {
    return planFor(wavPath, settings, policy).segments;
}

SplitEncodeResult encodeSplit(const SplitEncodeJob& job, SplitProgress& progress) {
    const EncodePlan plan = planFor(job.wavPath, job.settings, job.policy);
    SegmentJob segmentJob{job.wavPath, job.settings, tags::cleanFields(job.tags), job.scratchFolder, plan.frameSamples};
    if (auto result = encodePlan(job, segmentJob, plan.segments, plan.samples, progress)) return *result;
    // The abandoned attempt counted samples already, so the shared counter restarts before the
    // whole-source run.
    progress.samplesDone = 0;
    return *encodePlan(job, segmentJob, {{0, plan.samples}}, plan.samples, progress);
}

}  // namespace ulvex::segments
