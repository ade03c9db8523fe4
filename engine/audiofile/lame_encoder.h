#pragma once

#include "lame_mp3_format.h"
#include "tag_text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct lame_global_struct;

namespace ulvex {

// One LAME encoder set up for a format and an input, turning interleaved float samples into MP3
// bytes in memory. The file writer and the segment encoders share it, so that both make the same
// frames from the same samples.
class LameEncoder {
public:
    // Throws AudioError when LAME cannot encode this input in this format. infoFrame reserves the
    // LAME/Xing info frame at the start of the audio; tags go into the ID3v2 tag.
    LameEncoder(const LameMp3Format::Settings& settings, int32_t inputRate, int32_t inputChannels,
                const tags::TagMap& tags, bool infoFrame);
    ~LameEncoder();
    LameEncoder(const LameEncoder&) = delete;
    LameEncoder& operator=(const LameEncoder&) = delete;

    // The channel count LAME encodes for an input: more than two are mixed to two, one becomes two
    // when the format asks for two.
    static int32_t encoderChannels(const LameMp3Format::Settings& settings, int32_t inputChannels);
    // The ID3v2 tag of the fields given; empty without fields.
    std::vector<unsigned char> id3v2Tag() const;

    // Appends the bytes LAME gives for these frames (inputChannels samples each) to out.
    void encode(const float* samples, size_t frames, std::vector<unsigned char>& out);
    // Appends the last frames, padded, to out.
    void flush(std::vector<unsigned char>& out);
    // The info frame for the stream encoded so far; empty without one.
    std::vector<unsigned char> infoFrame() const;

    int32_t outputRate() const;
    int32_t frameSamples() const;
    int32_t encoderDelay() const;
    lame_global_struct* handle() const { return lame_; }

private:
    // Clips to full scale and mixes more than two channels down to two.
    const float* prepare(const float* source, size_t frames);

    lame_global_struct* lame_ = nullptr;
    int32_t inputChannels_ = 0;
    int32_t channels_ = 0;
    std::vector<float> prepared_;
};

}  // namespace ulvex
