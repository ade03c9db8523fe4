#include "lame_writer.h"

#include "audio_file.h"
#include "conversion_error.h"

#include <cerrno>
#include <cstring>

namespace ulvex {

namespace {

// Beyond this LAME cannot resample; below 1 Hz nothing is audio.
constexpr int32_t kMaxInputRate = 768000;
constexpr int32_t kMaxInputChannels = 256;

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
    if (encoder_) throw AudioError(kAudioBadInput, "The input format cannot change in the middle of a file.");
    inputRate_ = rate;
    inputChannels_ = channels;
}

void LameWriter::setTags(const tags::TagMap& fields) {
    tags_ = tags::cleanFields(fields);
}

void LameWriter::start() {
    if (inputChannels_ == 0) throw AudioError(kAudioBadInput, "The input format of the samples is not set.");
    encoder_ = std::make_unique<LameEncoder>(settings_, inputRate_, inputChannels_, tags_, true);
    if (!tags_.empty()) {
        const std::vector<unsigned char> tag = encoder_->id3v2Tag();
        put(tag);
        tagBytes_ = static_cast<long>(tag.size());
    }
}

void LameWriter::write(const std::vector<float>& samples) {
    if (!file_) throw AudioError(kAudioNotOpen, "No MP3 file is open for writing.");
    if (!encoder_) start();
    if (samples.size() % static_cast<size_t>(inputChannels_) != 0)
        throw AudioError(kAudioBadInput,
                         "The samples do not make whole frames of " + std::to_string(inputChannels_) + " channels.");
    mp3_.clear();
    encoder_->encode(samples.data(), samples.size() / static_cast<size_t>(inputChannels_), mp3_);
    put(mp3_);
}

void LameWriter::put(const std::vector<unsigned char>& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failWrite();
}

AudioError mp3WriteFailure(int error, const std::string& what) {
    return AudioError(error == ENOSPC || error == EDQUOT ? kAudioNoSpace : kAudioWriteFailed,
                      "Cannot write " + what + ": " + std::strerror(error));
}

AudioError LameWriter::writeFailure(int error) const {
    return mp3WriteFailure(error, "the MP3 file " + path_);
}

void LameWriter::failWrite() {
    const int error = errno;
    inputRate_ = inputChannels_ = 0;
    std::fclose(file_);
    file_ = nullptr;
    encoder_.reset();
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
    if (!encoder_ && inputChannels_ > 0) {
        try {
            start();
        } catch (const AudioError&) {
            std::fclose(file_);
            file_ = nullptr;
            throw;
        }
    }
    if (encoder_) {
        mp3_.clear();
        encoder_->flush(mp3_);
        put(mp3_);
        // The info frame that LAME reserved at the start of the audio: players seek VBR files with
        // it and gapless decoders trim the encoder delay and padding.
        const std::vector<unsigned char> info = encoder_->infoFrame();
        if (!info.empty()) {
            if (std::fflush(file_) != 0 || std::fseek(file_, tagBytes_, SEEK_SET) != 0) failWrite();
            put(info);
        }
        encoder_.reset();
    }
    const bool flushed = std::fflush(file_) == 0;
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) throw writeFailure(flushed ? errno : error);
}

std::string LameWriter::describe(const LameMp3Format::Settings& settings) const {
    if (encoder_ && settings == settings_) return LameMp3Format::describe(settings_, encoder_->handle(), true);
    // What an encoder would write for these settings and the input, when one is set; LAME's
    // defaults where nothing is set.
    const bool sourceKnown = inputChannels_ > 0;
    const int32_t rate = inputRate_ > 0 ? inputRate_ : settings.frequency > 0 ? settings.frequency : 44100;
    try {
        const LameEncoder probe(settings, rate, sourceKnown ? inputChannels_ : 2, {}, false);
        return LameMp3Format::describe(settings, probe.handle(), sourceKnown);
    } catch (const AudioError&) {
        return "no MP3 format LAME can write";
    }
}

}  // namespace ulvex
