#include "lame_encoder.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "lame_id3_tag.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace ulvex {

namespace {

void quiet(const char*, va_list) {}

float clip(float value) {
    return value > 1.0f ? 1.0f : value < -1.0f ? -1.0f : value == value ? value : 0.0f;
}

// LAME fills tables of its own once, unguarded, while the first encoder is set up.
std::mutex& setupMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

LameEncoder::LameEncoder(const LameMp3Format::Settings& settings, int32_t inputRate, int32_t inputChannels,
                         const tags::TagMap& tags, bool infoFrame)
    : inputChannels_(inputChannels), channels_(encoderChannels(settings, inputChannels)) {
    std::lock_guard lock(setupMutex());
    lame_ = lame_init();
    if (!lame_) throw AudioError(kAudioEncoderFailed, "LAME could not start.");
    lame_set_errorf(lame_, quiet);
    lame_set_debugf(lame_, quiet);
    lame_set_msgf(lame_, quiet);
    lame_set_in_samplerate(lame_, inputRate);
    lame_set_num_channels(lame_, channels_);
    lame_set_write_id3tag_automatic(lame_, 0);
    lame_set_bWriteVbrTag(lame_, infoFrame ? 1 : 0);
    LameMp3Format::configure(settings, lame_);
    addId3v2Fields(lame_, tags);
    if (lame_init_params(lame_) < 0) {
        lame_close(lame_);
        lame_ = nullptr;
        throw AudioError(kAudioEncoderFailed, "LAME cannot encode audio of " + std::to_string(inputRate) + " Hz and " +
                                                  std::to_string(inputChannels) + " channels in this MP3 format.");
    }
}

LameEncoder::~LameEncoder() {
    if (lame_) lame_close(lame_);
}

int32_t LameEncoder::encoderChannels(const LameMp3Format::Settings& settings, int32_t inputChannels) {
    if (inputChannels > 2) return 2;
    // One channel stays mono unless the format asks for two.
    if (inputChannels == 1 && LameMp3Format::channelsOf(settings) == 2) return 2;
    return inputChannels;
}

std::vector<unsigned char> LameEncoder::id3v2Tag() const {
    // Asked with no room, LAME says how much the tag needs.
    std::vector<unsigned char> tag(lame_get_id3v2_tag(lame_, nullptr, 0));
    if (tag.empty() || lame_get_id3v2_tag(lame_, tag.data(), tag.size()) != tag.size()) return {};
    return tag;
}

void LameEncoder::encode(const float* samples, size_t frames, std::vector<unsigned char>& out) {
    // In pieces, so that LAME's frame count stays within an int and the buffers stay small.
    constexpr size_t kPieceFrames = 1 << 16;
    for (size_t first = 0; first < frames; first += kPieceFrames) {
        const size_t count = std::min(kPieceFrames, frames - first);
        const float* pcm = prepare(samples + first * static_cast<size_t>(inputChannels_), count);
        // LAME's worst case, 1.25 bytes per sample plus 7200, counts samples at the output rate:
        // a source resampled upwards (22050 Hz to 44100 Hz) makes more of them than it gives.
        const size_t outRate = static_cast<size_t>(std::max(lame_get_out_samplerate(lame_), 1));
        const size_t inRate = static_cast<size_t>(std::max(lame_get_in_samplerate(lame_), 1));
        const size_t base = out.size();
        out.resize(base + (count * outRate + inRate - 1) / inRate * 5 / 4 + 7200);
        const int n = static_cast<int>(count);
        unsigned char* mp3 = out.data() + base;
        const int room = static_cast<int>(out.size() - base);
        const int bytes = channels_ == 2 ? lame_encode_buffer_interleaved_ieee_float(lame_, pcm, n, mp3, room)
                                         : lame_encode_buffer_ieee_float(lame_, pcm, pcm, n, mp3, room);
        if (bytes < 0) {
            out.resize(base);
            throw AudioError(kAudioEncoderFailed, "LAME failed to encode (error " + std::to_string(bytes) + ").");
        }
        out.resize(base + static_cast<size_t>(bytes));
    }
}

void LameEncoder::flush(std::vector<unsigned char>& out) {
    constexpr size_t kFlushRoom = 7200;
    const size_t base = out.size();
    out.resize(base + kFlushRoom);
    const int bytes = lame_encode_flush(lame_, out.data() + base, static_cast<int>(kFlushRoom));
    out.resize(base + static_cast<size_t>(std::max(bytes, 0)));
}

std::vector<unsigned char> LameEncoder::infoFrame() const {
    std::vector<unsigned char> frame(7200);
    const size_t bytes = lame_get_lametag_frame(lame_, frame.data(), frame.size());
    frame.resize(bytes <= frame.size() ? bytes : 0);
    return frame;
}

int32_t LameEncoder::outputRate() const {
    return lame_get_out_samplerate(lame_);
}

int32_t LameEncoder::frameSamples() const {
    return lame_get_framesize(lame_);
}

int32_t LameEncoder::encoderDelay() const {
    return lame_get_encoder_delay(lame_);
}

const float* LameEncoder::prepare(const float* source, size_t frames) {
    const auto in = static_cast<size_t>(inputChannels_);
    prepared_.resize(frames * static_cast<size_t>(channels_));
    float* out = prepared_.data();
    if (in > 2) {
        // The first two channels are front left and right; every further one goes to both sides
        // at half weight. Each side is scaled back to full scale.
        const float norm = 1.0f / (1.0f + 0.5f * static_cast<float>(in - 2));
        for (size_t f = 0; f < frames; ++f, source += in) {
            float rest = 0.0f;
            for (size_t c = 2; c < in; ++c) rest += clip(source[c]);
            *out++ = (clip(source[0]) + 0.5f * rest) * norm;
            *out++ = (clip(source[1]) + 0.5f * rest) * norm;
        }
    } else if (in == 1 && channels_ == 2) {
        for (size_t f = 0; f < frames; ++f) out[2 * f] = out[2 * f + 1] = clip(source[f]);
    } else {
        // Integer sources never pass full scale: LAME takes them as they are, without a copy.
        bool inRange = true;
        for (size_t i = 0; i < frames * in; ++i) inRange &= std::fabs(source[i]) <= 1.0f;
        if (inRange) return source;
        for (size_t i = 0; i < frames * in; ++i) out[i] = clip(source[i]);
    }
    return prepared_.data();
}

}  // namespace ulvex
