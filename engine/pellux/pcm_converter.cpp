#include "pcm_converter.h"

#include <soxr.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace {

// Clips before rounding, so that loud samples saturate instead of wrapping around; rounds to the
// nearest value, halves to even, as libmpg123's own 16-bit output does. NaN gives the lowest value.
inline int16_t toPcm16(float value) {
    value = value > -32768.0f ? value : -32768.0f;
    value = value < 32767.0f ? value : 32767.0f;
    return static_cast<int16_t>(std::lrint(value));
}

// The same for a whole block; with SSE2 eight samples at a time.
void toPcm16(const float* in, size_t count, float scale, int16_t* out) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128 factor = _mm_set1_ps(scale);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), factor), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), factor), low), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < count; ++i) out[i] = toPcm16(in[i] * scale);
}

}  // namespace

void PcmConverter::store(const float* in, size_t frames, std::vector<int16_t>& out) const {
    const size_t base = out.size();
    out.resize(base + frames * static_cast<size_t>(outChannels_));
    int16_t* target = out.data() + base;
    if (outChannels_ == workChannels_) {
        toPcm16(in, frames * static_cast<size_t>(workChannels_), scale_, target);
    } else {
        // Mono to both sides.
        for (size_t f = 0; f < frames; ++f) target[2 * f] = target[2 * f + 1] = toPcm16(in[f] * scale_);
    }
}

}  // namespace pellux
