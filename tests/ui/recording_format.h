/*
 * Test doubles that put the MP3 format's setter calls and the writer's format assignment into one
 * string log, so a test can check the order in which they happen. RecordingMp3Format logs each
 * setter as its name and value, or throws AudioError with kAudioBadFormatValue when that setter's
 * name equals failingCall. FormatRecordingWriter logs "Mp3Format" and keeps the pointer when a
 * format is assigned; its other AudioFile overrides do nothing and return empty or zero. Both hold
 * a reference to a vector the test owns, which must outlive them.
 */
#pragma once

#include "audio_file.h"
#include "mp3_format.h"

#include <string>
#include <vector>

namespace ulvex::testing {

// Records every call as "Name value" in one log shared with the writer below; the call named in
// failingCall throws as the real format does on a value it refuses.
class RecordingMp3Format final : public Mp3Format {
public:
    explicit RecordingMp3Format(std::vector<std::string>& log) : log_(log) {}
    void SelectPreset(int16_t preset) override { record("SelectPreset", preset); }
    void ChannelMode(int32_t mode) override { record("ChannelMode", mode); }
    void BitRateQuality(int16_t quality) override { record("BitRateQuality", quality); }
    void Frequency(int32_t hz) override { record("Frequency", hz); }
    void Channels(int32_t channels) override { record("Channels", channels); }
    void Bitrate(int32_t kbps) override { record("Bitrate", kbps); }

    // Compared with the full setter name, such as "Frequency".
    std::string failingCall;

private:
    void record(const std::string& call, int32_t value) {
        // Throwing before the push_back leaves the refused call out of the log, as if it never
        // took effect.
        if (call == failingCall) throw AudioError(kAudioBadFormatValue, "Invalid property value");
        log_.push_back(call + " " + std::to_string(value));
    }
    std::vector<std::string>& log_;
};

// Only the format assignment matters here.
class FormatRecordingWriter final : public AudioFile {
public:
    explicit FormatRecordingWriter(std::vector<std::string>& log) : log_(log) {}
    void setMp3Format(Mp3Format* format) override {
        mp3Format = format;
        log_.push_back("Mp3Format");
    }
    void OpenForReading(const std::string&, int32_t, int32_t) override {}
    void CloseAudio() override {}
    void OpenForWriting(const std::string&, int32_t) override {}
    void WriteSamples(const std::vector<float>&) override {}
    std::vector<float> ReadSamples(int32_t) override { return {}; }
    void SetInputFormat(int32_t, int32_t) override {}
    std::map<std::string, std::string> InfoTags() const override { return {}; }
    void SetTags(const std::map<std::string, std::string>&) override {}
    int64_t SampleCount() const override { return 0; }
    std::string FormatText() const override { return ""; }
    int32_t OpenStatus() const override { return 0; }
    int32_t ChannelCount() const override { return 0; }
    int32_t SampleRate() const override { return 0; }

    // Lets a test check which format object the writer received; null until setMp3Format runs.
    Mp3Format* mp3Format = nullptr;

private:
    std::vector<std::string>& log_;
};

}  // namespace ulvex::testing
