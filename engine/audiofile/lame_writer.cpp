#include "lame_writer.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "lame_id3_tag.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ulvex {

namespace {

// Beyond this LAME cannot resample; below 1 Hz nothing is audio.
constexpr int32_t kMaxInputRate = 768000;
constexpr int32_t kMaxInputChannels = 256;

void quiet(const char*, va_list) {}

// A new encoder with the library's messages silenced.
lame_global_flags* newEncoder() {
    lame_global_flags* lame = lame_init();
    if (!lame) throw AudioError(kAudioEncoderFailed, "LAME could not start.");
    lame_set_errorf(lame, quiet);
    lame_set_debugf(lame, quiet);
    lame_set_msgf(lame, quiet);
    return lame;
}

float clip(float value) {
    return value > 1.0f ? 1.0f : value < -1.0f ? -1.0f : value == value ? value : 0.0f;
}

}  // namespace

LameWriter::~LameWriter() {
    try {
        close();
    } catch (const AudioError&) {
        // A destructor cannot report; CloseAudio is where the caller hears of it.
    }
}

void LameWriter::open(const std::string& path, const LameMp3Format::Settings& settings, const std::string& shownName) {
    close();
    path_ = shownName.empty() ? path : shownName;
    file_ = std::fopen(path.c_str(), "wbe");
    if (!file_)
        throw AudioError(kAudioTargetUnwritable, "Cannot create the MP3 file " + path_ + ": " + std::strerror(errno));
    settings_ = settings;
    tags_.clear();
    tagBytes_ = 0;
}

void LameWriter::setInput(int32_t rate, int32_t channels) {
    if (channels < 1 || channels > kMaxInputChannels)
        throw AudioError(kAudioBadInput, "Cannot encode audio with " + std::to_string(channels) + " channels.");
    if (rate < 1 || rate > kMaxInputRate)
        throw AudioError(kAudioBadInput, "Cannot encode audio at " + std::to_string(rate) + " Hz.");
    if (lame_) throw AudioError(kAudioBadInput, "The input format cannot change in the middle of a file.");
    inputRate_ = rate;
    inputChannels_ = channels;
}

void LameWriter::setTags(const tags::TagMap& fields) {
    tags_.clear();
    for (const auto& [id, raw] : fields)
        if (std::string text = tags::cleanText(raw); !text.empty()) tags_.emplace(id, std::move(text));
}

int32_t LameWriter::encoderChannels(const LameMp3Format::Settings& settings) const {
    if (inputChannels_ > 2) return 2;
    // One channel stays mono unless the format asks for two.
    if (inputChannels_ == 1 && LameMp3Format::channelsOf(settings) == 2) return 2;
    return inputChannels_;
}

void LameWriter::start() {
    if (inputChannels_ == 0) throw AudioError(kAudioBadInput, "The input format of the samples is not set.");
    lame_ = newEncoder();
    lame_set_in_samplerate(lame_, inputRate_);
    lame_set_num_channels(lame_, encoderChannels(settings_));
    lame_set_write_id3tag_automatic(lame_, 0);
    lame_set_bWriteVbrTag(lame_, 1);
    LameMp3Format::configure(settings_, lame_);
    addId3v2Fields(lame_, tags_);
    if (lame_init_params(lame_) < 0) {
        lame_close(lame_);
        lame_ = nullptr;
        throw AudioError(kAudioEncoderFailed, "LAME cannot encode audio of " + std::to_string(inputRate_) + " Hz and " +
                                                  std::to_string(inputChannels_) + " channels in this MP3 format.");
    }
    writeTag();
}

void LameWriter::writeTag() {
    if (tags_.empty()) return;
    // Asked with no room, LAME says how much the tag needs.
    std::vector<unsigned char> tag(lame_get_id3v2_tag(lame_, nullptr, 0));
    if (tag.empty() || lame_get_id3v2_tag(lame_, tag.data(), tag.size()) != tag.size()) return;
    put(tag.data(), static_cast<int>(tag.size()));
    tagBytes_ = static_cast<long>(tag.size());
}

void LameWriter::write(const std::vector<float>& samples) {
    if (!file_) throw AudioError(kAudioNotOpen, "No MP3 file is open for writing.");
    if (!lame_) start();
    if (samples.size() % static_cast<size_t>(inputChannels_) != 0)
        throw AudioError(kAudioBadInput,
                         "The samples do not make whole frames of " + std::to_string(inputChannels_) + " channels.");
    // In pieces, so that LAME's frame count stays within an int and the buffers stay small.
    constexpr size_t kPieceFrames = 1 << 16;
    const size_t frames = samples.size() / static_cast<size_t>(inputChannels_);
    for (size_t first = 0; first < frames; first += kPieceFrames) {
        const size_t count = std::min(kPieceFrames, frames - first);
        const float* pcm = prepare(samples, first, count);
        // LAME's worst case, 1.25 bytes per sample plus 7200, counts samples at the output rate:
        // a source resampled upwards (22050 Hz to 44100 Hz) makes more of them than it gives.
        const size_t outRate = static_cast<size_t>(std::max(lame_get_out_samplerate(lame_), 1));
        const size_t inRate = static_cast<size_t>(std::max(lame_get_in_samplerate(lame_), 1));
        mp3_.resize((count * outRate + inRate - 1) / inRate * 5 / 4 + 7200);
        const int n = static_cast<int>(count);
        const int bytes = lame_get_num_channels(lame_) == 2
                              ? lame_encode_buffer_interleaved_ieee_float(lame_, pcm, n, mp3_.data(), int(mp3_.size()))
                              : lame_encode_buffer_ieee_float(lame_, pcm, pcm, n, mp3_.data(), int(mp3_.size()));
        if (bytes < 0)
            throw AudioError(kAudioEncoderFailed, "LAME failed to encode (error " + std::to_string(bytes) + ").");
        put(mp3_.data(), bytes);
    }
}

const float* LameWriter::prepare(const std::vector<float>& samples, size_t firstFrame, size_t frames) {
    const auto in = static_cast<size_t>(inputChannels_);
    const float* source = samples.data() + firstFrame * in;
    prepared_.resize(frames * static_cast<size_t>(lame_get_num_channels(lame_)));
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
    } else if (in == 1 && lame_get_num_channels(lame_) == 2) {
        for (size_t f = 0; f < frames; ++f) out[2 * f] = out[2 * f + 1] = clip(source[f]);
    } else {
        for (size_t i = 0; i < frames * in; ++i) out[i] = clip(source[i]);
    }
    return prepared_.data();
}

void LameWriter::put(const unsigned char* bytes, int count) {
    if (count > 0 && std::fwrite(bytes, 1, static_cast<size_t>(count), file_) != static_cast<size_t>(count))
        failWrite();
}

AudioError LameWriter::writeFailure(int error) const {
    // Lack of room is told apart: the batch may try such an item again once others' files are gone.
    return AudioError(error == ENOSPC || error == EDQUOT ? kAudioNoSpace : kAudioWriteFailed,
                      "Cannot write the MP3 file " + path_ + ": " + std::strerror(error));
}

void LameWriter::failWrite() {
    const int error = errno;
    inputRate_ = inputChannels_ = 0;
    std::fclose(file_);
    file_ = nullptr;
    if (lame_) lame_close(lame_);
    lame_ = nullptr;
    throw writeFailure(error);
}

void LameWriter::close() {
    if (!file_) return;
    // The finished file's input is no source of the next: until that one is set, the format is
    // described as it will be written for any source.
    struct ForgetInput {
        LameWriter& writer;
        ~ForgetInput() { writer.inputRate_ = writer.inputChannels_ = 0; }
    } forgetInput{*this};
    // A source without samples still gives a valid MP3 (its info frame and no audio).
    if (!lame_ && inputChannels_ > 0) {
        try {
            start();
        } catch (const AudioError&) {
            std::fclose(file_);
            file_ = nullptr;
            throw;
        }
    }
    if (lame_) {
        mp3_.resize(7200);
        put(mp3_.data(), lame_encode_flush(lame_, mp3_.data(), static_cast<int>(mp3_.size())));
        // The info frame that LAME reserved at the start of the audio: players seek VBR files with
        // it and gapless decoders trim the encoder delay and padding.
        const size_t infoBytes = lame_get_lametag_frame(lame_, mp3_.data(), mp3_.size());
        if (infoBytes > 0 && infoBytes <= mp3_.size()) {
            if (std::fflush(file_) != 0 || std::fseek(file_, tagBytes_, SEEK_SET) != 0) failWrite();
            put(mp3_.data(), static_cast<int>(infoBytes));
        }
        lame_close(lame_);
        lame_ = nullptr;
    }
    const bool flushed = std::fflush(file_) == 0;
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) throw writeFailure(flushed ? errno : error);
}

std::string LameWriter::describe(const LameMp3Format::Settings& settings) const {
    if (lame_ && settings == settings_) return LameMp3Format::describe(settings_, lame_, true);
    // What an encoder would write for these settings and the input, when one is set; LAME's
    // defaults where nothing is set.
    const bool sourceKnown = inputChannels_ > 0;
    lame_global_flags* probe = newEncoder();
    lame_set_in_samplerate(probe, inputRate_ > 0 ? inputRate_ : settings.frequency > 0 ? settings.frequency : 44100);
    lame_set_num_channels(probe, sourceKnown ? encoderChannels(settings) : 2);
    LameMp3Format::configure(settings, probe);
    std::string text = lame_init_params(probe) < 0 ? std::string("no MP3 format LAME can write")
                                                   : LameMp3Format::describe(settings, probe, sourceKnown);
    lame_close(probe);
    return text;
}

}  // namespace ulvex
