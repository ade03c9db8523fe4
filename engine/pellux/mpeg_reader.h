#pragma once

#include "pellux.h"
#include "tag_text.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace pellux {

// One MPEG audio source decoded by libmpg123 into interleaved float samples (full scale 1.0).
// Tags (ID3v1, ID3v2, APE) are kept out of the audio and the encoder delay and padding of a LAME/Xing
// tag are removed by libmpg123 itself.
class MpegReader {
public:
    MpegReader() = default;
    ~MpegReader();
    MpegReader(const MpegReader&) = delete;
    MpegReader& operator=(const MpegReader&) = delete;

    // PELLUX_OK, PELLUX_SOURCE_UNREADABLE, PELLUX_NOT_MPEG (no frame found) or PELLUX_READ_FAILED.
    int32_t open(const std::string& path);

    long rate() const { return rate_; }
    // Per channel in each frame: 384 (layer I), 1152, or 576 (layer III below 32 kHz).
    long samplesPerFrame() const;
    int channels() const { return channels_; }

    // Reads the whole file's frame headers for the exact length in samples (after the encoder delay
    // and padding are removed); -1 when it cannot be told.
    int64_t scanLength();
    // Where the frames lie, as far as reading has found them (all of them after scanLength), for
    // another reader of the same file, so that its seeks land exactly; empty when unknown.
    struct FrameIndex {
        std::vector<off_t> offsets;
        off_t step = 0;  // frames from one offset to the next
    };
    FrameIndex frameIndex() const;
    void useFrameIndex(const FrameIndex& index);
    // Reading goes on at this sample, decoded as a reading from the start gives it: libmpg123 decodes
    // enough frames before it for the bit reservoir and the filter overlap, and it starts where its
    // filter banks turn as in a decode from the start, given the file's ring offset (0 to 7).
    bool seek(int64_t sample, int ringOffset);
    // The ring offset at which a seek to sample gives exactly the floats of a decode from the start
    // (checked over the samples before it); -1 when none does.
    static int ringOffsetAt(const std::string& path, const FrameIndex& index, int64_t sample);

    // Up to maxFrames frames into out (room for maxFrames * channels()); 0 at the end of the audio.
    // Damaged frames are skipped; a read error ends the audio where it happened, and readFailure()
    // then tells it from the end of the file.
    size_t read(float* out, size_t maxFrames);
    // PELLUX_READ_FAILED(errno) once reading the file has failed; PELLUX_OK until then.
    int32_t readFailure() const { return input_.failed ? PELLUX_READ_FAILED(input_.error) : PELLUX_OK; }

    // How far reading has got, 0..1: by samples when libmpg123 knows the length, else by bytes.
    double progress() const;
    // The length in seconds as far as it can be told before decoding: libmpg123's (possibly an
    // estimate), else the longest the file's bytes can hold at the lowest MPEG bitrate.
    double longestSeconds() const;

    // The text fields of the source's ID3 tags as far as reading has found them: an ID3v2 tag at the
    // end of the file is known once the audio has been read.
    ulvex::tags::TagMap infoTags() const;

    // What libmpg123 reads: the file from `start` on.
    struct Input {
        int fd = -1;
        off_t start = 0;
        bool failed = false;  // a read failed: the rest of the file cannot be had
        int error = 0;        // its errno
        // libmpg123 reads a frame's header and body apart, a few hundred bytes each: they are
        // served from one larger read.
        std::vector<unsigned char> buffer;
        off_t bufferAt = 0;  // the file offset of buffer[0]
        size_t used = 0;     // bytes of buffer handed out
        off_t position = 0;  // the file offset the next read starts at
    };

private:
    mpg123_handle_struct* handle_ = nullptr;
    Input input_;
    long rate_ = 0;
    int channels_ = 0;
    int64_t totalFrames_ = 0;  // 0 when unknown
    int64_t framesRead_ = 0;
    int64_t fileSize_ = 0;
};

}  // namespace pellux
