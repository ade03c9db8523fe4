#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace pellux {

// Turns decoded float frames into the WAV's 16-bit frames: channel count (two channels mixed to
// one, one duplicated to two), sample rate (libsoxr, high quality), gain, and clipping to the 16-bit
// range.
class PcmConverter {
public:
    PcmConverter(long inRate, int inChannels, long outRate, int outChannels, float gain);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    // False when libsoxr could not be set up.
    bool ok() const { return ok_; }

    // Converts frames (inChannels each) and replaces out with the 16-bit result.
    void convert(const float* in, size_t frames, std::vector<int16_t>& out);
    // What the rate converter still holds at the end of the source.
    void finish(std::vector<int16_t>& out);

private:
    void resampleAndStore(const float* in, size_t frames, std::vector<int16_t>& out);
    void store(const float* in, size_t frames, std::vector<int16_t>& out) const;

    int inChannels_;
    int workChannels_;  // channels through the rate converter: the smaller count
    int outChannels_;
    double ratio_;
    float scale_;
    soxr* resampler_ = nullptr;
    bool ok_ = true;
    std::vector<float> mixed_;
    std::vector<float> resampled_;
};

}  // namespace pellux
