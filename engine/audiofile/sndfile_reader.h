#pragma once

#include "mended_wav_view.h"
#include "tag_text.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace ulvex {

// A WAV file read through libsndfile as interleaved float samples (full scale 1.0; float files
// may hold values beyond it), and the text fields of its LIST/INFO chunk.
class SndfileReader {
public:
    SndfileReader() = default;
    ~SndfileReader() { close(); }
    SndfileReader(const SndfileReader&) = delete;
    SndfileReader& operator=(const SndfileReader&) = delete;

    // Throws AudioError with libsndfile's reason; the status is then the negative error number.
    void open(const std::string& path);
    void close();
    // The next interleaved samples, whole frames, at most count; none at the end. Throws AudioError
    // when reading fails or the file has become shorter than it was when opened.
    std::vector<float> read(int32_t count);
    // Reading goes on at this frame; throws AudioError when the file cannot go there.
    void seek(int64_t frame);

    bool isOpen() const { return file_ != nullptr; }
    int32_t status() const { return status_; }
    int64_t frames() const { return frames_; }
    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    const tags::TagMap& tags() const { return tags_; }

private:
    MendedWavView view_;
    std::string path_;
    sf_private_tag* file_ = nullptr;
    int32_t status_ = 0;
    int64_t frames_ = 0;
    int64_t framesRead_ = 0;
    int64_t openedSize_ = 0;  // bytes
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    tags::TagMap tags_;
};

}  // namespace ulvex
