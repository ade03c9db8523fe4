/*
 * Encodes one segment of a WAV into MP3 frames kept in a scratch file. Encoding starts up to
 * kPrerollFrames frames before the segment's first kept frame. LAME's output goes to
 * FrameCollector, which cuts it into whole frames and records each frame's offset and header data.
 * Encoding stops once the segment has its frame count or the source ends. The scratch file is then
 * flushed. The first segment also keeps its ID3v2 tag, Info frame and encoder delay.
 */
#include "segment_encoder.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "lame_encoder.h"
#include "sndfile_reader.h"

#include <algorithm>
#include <chrono>

namespace ulvex::segments {

namespace {

constexpr int32_t kBlockFrames = 4096;

// Cuts LAME's bytes into frames and keeps them, with what the joints need to know of each.
class FrameCollector {
public:
    FrameCollector(EncodedSegment& segment, bool skipInfoFrame) : segment_(segment), skipInfo_(skipInfoFrame) {}

    // pending_ holds a trailing incomplete frame between calls until the rest of its bytes arrive.
    void take(std::vector<unsigned char>& bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        bytes.clear();
        size_t used = 0;
        Mp3Frame frame;
        while (parseMp3Frame(pending_.data() + used, pending_.size() - used, frame) &&
               pending_.size() - used >= frame.bytes) {
            // The first frame of the first segment is skipped; the Info frame comes from
            // encoder.infoFrame() at the end.
            if (skipInfo_) {
                skipInfo_ = false;
            } else {
                // Offsets count from the start of the scratch file, over kept frames only.
                segment_.offsets.push_back(written_);
                segment_.frames.push_back(frame);
                segment_.data.append(pending_.data() + used, frame.bytes);
                written_ += frame.bytes;
            }
            used += frame.bytes;
        }
        // Leftover bytes must start with a sync byte; anything else cannot be the head of a frame
        // still arriving.
        if (used < pending_.size() && pending_[used] != 0xFF)
            throw AudioError(kAudioEncoderFailed, "LAME wrote bytes that are no MP3 frame.");
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }

private:
    EncodedSegment& segment_;
    bool skipInfo_;
    std::vector<unsigned char> pending_;
    uint64_t written_ = 0;
};

}  // namespace

EncodedSegment encodeSegment(const SegmentJob& job, const std::vector<Segment>& plan, size_t index,
                             SplitProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    const bool first = index == 0;
    const bool last = index + 1 == plan.size();
    const int64_t frameSamples = job.frameSamples;
    // Each plan's first lies on the frame grid, so this division is exact.
    const int64_t firstKept = plan[index].first / frameSamples;
    // E.g. a segment starting at frame 1000 gets 8 frames of preroll, so firstFrame is 992;
    // segment 0 gets none.
    const int64_t preroll = std::min(firstKept, kPrerollFrames);

    EncodedSegment segment{ScratchFile(job.scratchFolder)};
    segment.firstFrame = firstKept - preroll;
    // The frames up to the segment's end; the last segment runs to the end of the source.
    const int64_t wanted = last ? INT64_MAX : plan[index].end / frameSamples - segment.firstFrame;

    SndfileReader reader;
    reader.open(job.wavPath);
    reader.seek(segment.firstFrame * frameSamples);
    LameEncoder encoder(job.settings, reader.rate(), reader.channels(), first ? job.tags : tags::TagMap{}, first);
    FrameCollector collector(segment, first);
    std::vector<unsigned char> mp3;
    int64_t position = segment.firstFrame * frameSamples;
    while (static_cast<int64_t>(segment.frames.size()) < wanted) {
        // The segment returns with its frames unflushed, so its data is not readable.
        if (progress.cancelled) return segment;
        const std::vector<float> samples = reader.read(kBlockFrames * reader.channels());
        const auto frames = static_cast<int64_t>(samples.size()) / reader.channels();
        if (frames == 0) {
            encoder.flush(mp3);
            collector.take(mp3);
            break;
        }
        encoder.encode(samples.data(), static_cast<size_t>(frames), mp3);
        collector.take(mp3);
        // Only the segment's own samples count, so that the segments of an item add up to its length.
        const int64_t own = std::min(position + frames, plan[index].end) - std::max(position, plan[index].first);
        if (own > 0) progress.samplesDone += own;
        position += frames;
    }
    // Frames still buffered in memory must reach the file before the joints read them.
    segment.data.flush();
    if (first) {
        if (!job.tags.empty()) segment.id3v2Tag = encoder.id3v2Tag();
        segment.infoFrame = encoder.infoFrame();
        segment.encoderDelay = encoder.encoderDelay();
    }
    segment.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return segment;
}

}  // namespace ulvex::segments
