#include "pcm_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace pellux {

PcmConverter::PcmConverter(long inRate, int inChannels, long outRate, int outChannels, float gain)
    : inChannels_(inChannels),
      workChannels_(std::min(inChannels, outChannels)),
      outChannels_(outChannels),
      ratio_(static_cast<double>(outRate) / static_cast<double>(inRate)),
      scale_(gain * 32768.0f) {
    if (inRate == outRate) return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    resampler_ = soxr_create(static_cast<double>(inRate), static_cast<double>(outRate),
                             static_cast<unsigned>(workChannels_), &error, &io, &quality, nullptr);
    ok_ = resampler_ && !error;
}

PcmConverter::~PcmConverter() {
    if (resampler_) soxr_delete(resampler_);
}

void PcmConverter::convert(const float* in, size_t frames, std::vector<int16_t>& out) {
    out.clear();
    if (inChannels_ > workChannels_) {
        // Stereo to mono: the mean of both sides.
        mixed_.resize(frames);
        for (size_t i = 0; i < frames; ++i) mixed_[i] = 0.5f * (in[2 * i] + in[2 * i + 1]);
        in = mixed_.data();
    }
    if (resampler_)
        resampleAndStore(in, frames, out);
    else
        store(in, frames, out);
}

void PcmConverter::finish(std::vector<int16_t>& out) {
    out.clear();
    if (resampler_) resampleAndStore(nullptr, 0, out);
}

void PcmConverter::resampleAndStore(const float* in, size_t frames, std::vector<int16_t>& out) {
    // in == nullptr drains the converter, which gives its output in pieces no larger than the buffer.
    const size_t room = static_cast<size_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 1024;
    resampled_.resize(room * static_cast<size_t>(workChannels_));
    for (;;) {
        size_t used = 0;
        size_t made = 0;
        soxr_process(resampler_, in, frames, &used, resampled_.data(), room, &made);
        store(resampled_.data(), made, out);
        if (in == nullptr) {
            if (made == 0) break;
            continue;
        }
        in += used * static_cast<size_t>(workChannels_);
        frames -= used;
        if (frames == 0 || (used == 0 && made == 0)) break;
    }
}

void PcmConverter::store(const float* in, size_t frames, std::vector<int16_t>& out) const {
    const size_t base = out.size();
    out.resize(base + frames * static_cast<size_t>(outChannels_));
    int16_t* target = out.data() + base;
    const size_t samples = frames * static_cast<size_t>(workChannels_);
    const int copies = outChannels_ / workChannels_;
    for (size_t i = 0; i < samples; ++i) {
        // Clip before rounding, so that loud samples saturate instead of wrapping around.
        float value = in[i] * scale_;
        value = value > 32767.0f ? 32767.0f : value < -32768.0f ? -32768.0f : value == value ? value : 0.0f;
        const auto sample = static_cast<int16_t>(value < 0.0f ? value - 0.5f : value + 0.5f);
        for (int c = 0; c < copies; ++c) *target++ = sample;
    }
}

}  // namespace pellux
