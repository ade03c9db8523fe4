/*
 * Joins a SndfileReader for input and a LameWriter for output behind the AudioFile calls,
 * forwarding each call to one of them. The MP3 settings are read from the LameMp3Format that was
 * set, at the moment they are needed.
 */
#include "sndfile_lame_audio_file.h"

#include "conversion_error.h"
#include "lame_mp3_format.h"

namespace ulvex {

// The mode and flags select nothing: every WAV is read the one way, every MP3 written the one way.
void SndfileLameAudioFile::OpenForReading(const std::string& path, int32_t /*mode*/, int32_t /*flags*/) {
    reader_.open(path);
}

void SndfileLameAudioFile::CloseAudio() {
    // The reader is closed first because only the writer's close can throw, so a failed MP3 still
    // leaves the WAV closed.
    reader_.close();
    writer_.close();
}

void SndfileLameAudioFile::OpenForWriting(const std::string& path, int32_t /*mode*/) {
    writer_.open(path, currentSettings(), shownOutput_);
}

void SndfileLameAudioFile::WriteSamples(const std::vector<float>& samples) {
    writer_.write(samples);
}

std::vector<float> SndfileLameAudioFile::ReadSamples(int32_t count) {
    return reader_.read(count);
}

void SndfileLameAudioFile::SetInputFormat(int32_t rate, int32_t channels) {
    writer_.setInput(rate, channels);
}

void SndfileLameAudioFile::setMp3Format(Mp3Format* format) {
    // A format that is not a LameMp3Format is refused and leaves the previous one in place. The
    // pointer is not owned, and each currentSettings call reads it again.
    const auto* lameFormat = dynamic_cast<const LameMp3Format*>(format);
    if (format && !lameFormat) throw AudioError(kAudioBadFormatValue, "The MP3 format is not one LAME can take.");
    format_ = lameFormat;
}

std::string SndfileLameAudioFile::FormatText() const {
    return writer_.describe(currentSettings());
}

LameMp3Format::Settings SndfileLameAudioFile::currentSettings() const {
    return format_ ? format_->settings() : LameMp3Format::Settings{};
}

}  // namespace ulvex
