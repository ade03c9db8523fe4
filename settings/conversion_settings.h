#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// The converter's one record of user options; fields bear the names of the values that store them.
struct ConversionSettings {
    bool mainDecodeInSameFolder = true;
    std::string mainDecodePath;  // the user's home folder unless stored otherwise
    bool wavDecodeToCD = true;
    bool wavNormalize = false;
    int16_t wavNormalizeValue = 100;
    int16_t mp3PresetType = 0;
    int16_t mp3SamplingFreq = 7;  // 44100 Hz: the rate that carries every bitrate of the slider
    int16_t mp3ChannelMode = 100;
    int16_t mp3Encoderquality = 8;
    int16_t mp3BitRateQuality = 14;

    bool operator==(const ConversionSettings&) const = default;
};

}  // namespace ulvex
