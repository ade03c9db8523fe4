#pragma once

#include "audio_file.h"
#include "trace.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::testing {

// Stands in for an audio-file object: as the reader it delivers `delivered` elements and describes
// itself by the fields below; as the writer it counts what it is given. Every call goes to the trace
// under the object's name; a read, a write or tags given on a closed object are counted as a misuse.
class FakeAudioFile final : public AudioFile {
public:
    FakeAudioFile(std::string name, Trace& trace) : name_(std::move(name)), trace_(trace) {}

    void OpenForReading(const std::string& path, int32_t mode, int32_t flags) override {
        trace_.add(name_ + ".OpenForReading " + path + " " + std::to_string(mode) + " " + std::to_string(flags));
        if (openFailure) throw *openFailure;
        open_ = openStatus >= 0;
        remaining_ = delivered;
    }
    void CloseAudio() override {
        trace_.add(name_ + ".CloseAudio");
        if (onClose) onClose();
        open_ = false;
        if (closeFailure) throw *closeFailure;
    }
    void OpenForWriting(const std::string& path, int32_t mode) override {
        trace_.add(name_ + ".OpenForWriting " + path + " " + std::to_string(mode));
        if (openFailure) throw *openFailure;
        open_ = true;
        written = 0;
    }
    void WriteSamples(const std::vector<float>& samples) override {
        trace_.add(name_ + ".WriteSamples " + std::to_string(samples.size()));
        if (!open_) ++misuses;
        written += static_cast<int64_t>(samples.size());
    }
    std::vector<float> ReadSamples(int32_t count) override {
        trace_.add(name_ + ".ReadSamples " + std::to_string(count));
        if (!open_) ++misuses;
        const int64_t n = std::clamp<int64_t>(count, 0, remaining_);
        remaining_ -= n;
        return std::vector<float>(static_cast<size_t>(n), 0.25f);
    }
    void SetInputFormat(int32_t inputRate, int32_t inputChannels) override {
        trace_.add(name_ + ".SetInputFormat " + std::to_string(inputRate) + " " + std::to_string(inputChannels));
    }
    void setMp3Format(Mp3Format*) override {}
    std::map<std::string, std::string> InfoTags() const override { return infoTags; }
    void SetTags(const std::map<std::string, std::string>& tags) override {
        std::string line = name_ + ".SetTags";
        for (const auto& [id, text] : tags) line += " " + id + "=" + text;
        trace_.add(line);
        if (!open_) ++misuses;
    }

    int64_t SampleCount() const override { return sampleCount; }
    std::string FormatText() const override { return name_; }
    int32_t OpenStatus() const override { return openStatus; }
    int32_t ChannelCount() const override { return channels; }
    int32_t SampleRate() const override { return rate; }

    // The source as the reader describes it: 1.5 s of 44.1 kHz stereo (three blocks) unless a test
    // says otherwise.
    int32_t rate = 44100;
    int32_t channels = 2;
    int64_t sampleCount = 66150;
    int64_t delivered = 132300;
    int32_t openStatus = 0;
    std::map<std::string, std::string> infoTags;
    std::optional<AudioError> openFailure;
    std::optional<AudioError> closeFailure;
    std::function<void()> onClose;

    int64_t written = 0;
    int misuses = 0;

private:
    std::string name_;
    Trace& trace_;
    bool open_ = false;
    int64_t remaining_ = 0;
};

}  // namespace ulvex::testing
