#include "split_encoder.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "info_tag.h"
#include "joined_stream.h"
#include "lame_encoder.h"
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

void writeAt(int fd, const std::vector<unsigned char>& bytes, uint64_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
            throw AudioError(kAudioWriteFailed, std::string("Cannot write the MP3 file: ") + std::strerror(errno));
        done += static_cast<size_t>(wrote);
    }
}

// Encodes and joins the plan's segments; nullopt when a segment's main data found no room at its joint.
std::optional<SplitEncodeResult> encodePlan(const SplitEncodeJob& job, const SegmentJob& segmentJob,
                                            const std::vector<Segment>& plan, int64_t samples,
                                            SplitProgress& progress) {
    std::vector<std::optional<EncodedSegment>> encoded(plan.size());
    runSegments(plan.size(), job.threads,
                [&](size_t i) { encoded[i].emplace(encodeSegment(segmentJob, plan, i, progress)); });
    SplitEncodeResult result;
    result.segments = plan.size();
    if (progress.cancelled) return result;

    const size_t count = plan.size();
    const std::vector<unsigned char> id3v2Tag = encoded[0]->id3v2Tag;
    std::vector<unsigned char> info = encoded[0]->infoFrame;
    const int32_t encoderDelay = encoded[0]->encoderDelay;
    const int64_t totalFrames = encoded[count - 1]->endFrame();
    JoinedStream stream(job.outputFd, id3v2Tag.size() + info.size(), totalFrames);
    for (size_t i = 0; i < count; ++i) {
        const int64_t from = plan[i].first / segmentJob.frameSamples;
        const int64_t to = i + 1 < count ? plan[i + 1].first / segmentJob.frameSamples : totalFrames;
        if (!stream.append(*encoded[i], from, to)) return std::nullopt;
        result.segmentSeconds.push_back(encoded[i]->seconds);
        if (i > 0) encoded[i - 1].reset();
    }
    StreamSummary summary = stream.finish(static_cast<uint32_t>(info.size()));
    // One segment is LAME's own stream, whose info frame LAME completed itself.
    if (count > 1 && !info.empty()) {
        summary.padding = static_cast<int32_t>(totalFrames * segmentJob.frameSamples - encoderDelay - samples);
        completeInfoFrame(info, summary);
    }
    writeAt(job.outputFd, id3v2Tag, 0);
    writeAt(job.outputFd, info, id3v2Tag.size());
    if (::ftruncate(job.outputFd, static_cast<off_t>(id3v2Tag.size() + summary.bytes)) != 0)
        throw AudioError(kAudioWriteFailed, std::string("Cannot write the MP3 file: ") + std::strerror(errno));
    result.completed = true;
    return result;
}

}  // namespace

SplitEncodeResult encodeSplit(const SplitEncodeJob& job, SplitProgress& progress) {
    SndfileReader reader;
    reader.open(job.wavPath);
    const int64_t samples = reader.frames();
    const int32_t rate = reader.rate();
    const int32_t channels = reader.channels();
    reader.close();

    SegmentJob segmentJob{job.wavPath, job.settings, {}, job.scratchFolder, 0};
    segmentJob.tags = tags::cleanFields(job.tags);
    const LameEncoder probe(job.settings, rate, channels, {}, false);
    segmentJob.frameSamples = probe.frameSamples();
    // LAME's resampler would put a segment's frames off the grid: a resampled item stays whole.
    const std::vector<Segment> whole{{0, samples}};
    const std::vector<Segment> plan =
        probe.outputRate() == rate ? planSegments(samples, rate, segmentJob.frameSamples, job.policy) : whole;
    if (auto result = encodePlan(job, segmentJob, plan, samples, progress)) return *result;
    progress.samplesDone = 0;
    return *encodePlan(job, segmentJob, whole, samples, progress);
}

}  // namespace ulvex::segments
