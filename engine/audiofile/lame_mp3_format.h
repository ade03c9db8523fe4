#pragma once

#include "mp3_format.h"

#include <cstdint>
#include <string>

struct lame_global_struct;

namespace ulvex {

// The MP3 format: either one of a few presets on LAME's proven settings, or manual settings
// (frequency, bitrate, channels, channel mode). Setting a manual value leaves the preset.
class LameMp3Format final : public Mp3Format {
public:
    // What the writer takes when OpenForWriting runs.
    struct Settings {
        int16_t preset = 0;       // 0: manual
        int32_t frequency = 0;    // Hz; 0: LAME's choice for the input
        int32_t bitrate = 0;      // kbit/s; 0: LAME's default
        int32_t channels = 0;     // 1 or 2; 0: as the input (mono stays mono)
        int32_t channelMode = 0;  // 1 stereo, 2 joint stereo, 3 dual channel; other values joint stereo
        bool operator==(const Settings&) const = default;
    };

    void SelectPreset(int16_t preset) override;
    void ChannelMode(int32_t mode) override;
    void BitRateQuality(int16_t quality) override;
    void Frequency(int32_t hz) override;
    void Channels(int32_t channels) override;
    void Bitrate(int32_t kbps) override;

    const Settings& settings() const { return settings_; }

    // The channel count the settings ask for: 1, 2, or 0 for the input's.
    static int32_t channelsOf(const Settings& settings);
    // Sets up an encoder for the settings before lame_init_params; the MPEG bitrate nearest to the
    // asked one is LAME's choice for the output rate. Default settings leave LAME's defaults.
    static void configure(const Settings& settings, lame_global_struct* lame);
    // The format an initialised encoder writes, for instance
    // "MPEG-2.5 Layer III, 8000 Hz, 64 kbit/s CBR, joint stereo". Without a known source, a rate
    // and channels the settings leave to the source are named as the source's.
    static std::string describe(const Settings& settings, lame_global_struct* lame, bool sourceKnown);

private:
    Settings settings_;
};

}  // namespace ulvex
