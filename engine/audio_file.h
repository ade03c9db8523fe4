#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ulvex {

class Mp3Format;

// A failure of an audio-file operation: a number and a description, as the WAV-to-MP3
// conversion reports them to the user.
class AudioError : public std::runtime_error {
public:
    AudioError(int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}
    int32_t number() const { return number_; }

private:
    int32_t number_;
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
