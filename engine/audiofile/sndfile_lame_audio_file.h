#pragma once

#include "audio_file.h"
#include "lame_writer.h"
#include "sndfile_reader.h"

#include <string>
#include <utility>

namespace ulvex {

class LameMp3Format;

// The audio-file object: WAV reading through libsndfile, MP3 writing through LAME.
class SndfileLameAudioFile final : public AudioFile {
public:
    void OpenForReading(const std::string& path, int32_t mode, int32_t flags) override;
    void CloseAudio() override;
    void OpenForWriting(const std::string& path, int32_t mode) override;
    void WriteSamples(const std::vector<float>& samples) override;
    std::vector<float> ReadSamples(int32_t count) override;
    void SetInputFormat(int32_t rate, int32_t channels) override;
    // Must be a LameMp3Format (or null for LAME's defaults).
    void setMp3Format(Mp3Format* format) override;
    std::map<std::string, std::string> InfoTags() const override { return reader_.tags(); }
    void SetTags(const std::map<std::string, std::string>& tags) override { writer_.setTags(tags); }

    int64_t SampleCount() const override { return reader_.frames(); }
    std::string FormatText() const override;
    int32_t OpenStatus() const override { return reader_.status(); }
    int32_t ChannelCount() const override { return reader_.channels(); }
    int32_t SampleRate() const override { return reader_.rate(); }

    // The name messages give the file written: a writer into a temporary file names the file the
    // user will see. Empty: the path written.
    void showOutputAs(std::string name) { shownOutput_ = std::move(name); }

private:
    LameMp3Format::Settings currentSettings() const;

    SndfileReader reader_;
    LameWriter writer_;
    const LameMp3Format* format_ = nullptr;
    std::string shownOutput_;
};

}  // namespace ulvex
