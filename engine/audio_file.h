#pragma once

#include "conversion_error.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ulvex {

class Mp3Format;

// A failure thrown through the engine's interfaces: the audio-file library's, or the converter's own
// while a conversion runs (a decoder library that cannot be loaded, a WAV with no channels, ...).
class AudioError : public std::runtime_error {
public:
    explicit AudioError(ConversionError error) : std::runtime_error(error.description), error_(std::move(error)) {}
    AudioError(AudioErrorNumber code, const std::string& description)
        : AudioError(ConversionError{ErrorSource::audioFile, code, description}) {}
    AudioError(ConverterErrorNumber code, const std::string& description)
        : AudioError(ConversionError{ErrorSource::converter, code, description}) {}
    const ConversionError& error() const { return error_; }

private:
    ConversionError error_;
};

// The audio-file object: reads WAV files and writes MP3 files. Operations that fail throw AudioError.
class AudioFile {
public:
    virtual ~AudioFile() = default;

    virtual void OpenForReading(const std::string& path, int32_t mode, int32_t flags) = 0;
    // Finishes and closes whatever is open; harmless when nothing is.
    virtual void CloseAudio() = 0;
    virtual void OpenForWriting(const std::string& path, int32_t mode) = 0;
    virtual void WriteSamples(const std::vector<float>& samples) = 0;
    // The next interleaved elements, at most count; none at the end.
    virtual std::vector<float> ReadSamples(int32_t count) = 0;
    virtual void SetInputFormat(int32_t rate, int32_t channels) = 0;
    // Assigned by reference: the writer uses the object as it is when writing starts.
    virtual void setMp3Format(Mp3Format* format) = 0;
    // The text fields (title, artist, ...) of the file read, by their RIFF INFO ids ("INAM", "IART",
    // ...), as UTF-8; none when it has none.
    virtual std::map<std::string, std::string> InfoTags() const = 0;
    // Text fields by the same ids for the file written, after OpenForWriting and before its first
    // samples; none writes no tag.
    virtual void SetTags(const std::map<std::string, std::string>& tags) = 0;

    virtual int64_t SampleCount() const = 0;  // frames
    virtual std::string FormatText() const = 0;
    virtual int32_t OpenStatus() const = 0;  // negative after a failed open
    virtual int32_t ChannelCount() const = 0;
    virtual int32_t SampleRate() const = 0;
};

}  // namespace ulvex
