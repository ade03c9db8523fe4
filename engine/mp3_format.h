#pragma once

#include <cstdint>

namespace ulvex {

// The MP3 output format the writer encodes in. Invalid values throw AudioError.
class Mp3Format {
public:
    virtual ~Mp3Format() = default;
    virtual void SelectPreset(int16_t preset) = 0;
    virtual void ChannelMode(int32_t mode) = 0;
    virtual void BitRateQuality(int16_t quality) = 0;
    virtual void Frequency(int32_t hz) = 0;
    virtual void Channels(int32_t channels) = 0;
    virtual void Bitrate(int32_t kbps) = 0;
};

}  // namespace ulvex
