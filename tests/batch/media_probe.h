#pragma once

#include "commands.h"

#include <cstdint>
#include <string>
#include <vector>

// What sox and ffprobe say about an audio file, for the end-to-end tests.
namespace ulvex::testing {

struct MediaInfo {
    std::string codec;  // ffprobe's codec name: "pcm_s16le", "mp3", ...
    int rate = 0;
    int channels = 0;
    int64_t bitRate = 0;  // bit/s as ffprobe reports it
    int64_t frames = 0;   // sample frames once decoded (with the encoder's delay and padding removed)
};

struct Levels {
    double peakDb = 0;
    double rmsDb = 0;
};

// Empty codec when ffprobe cannot read the file. `scratchWav` is where the file is decoded to.
MediaInfo probe(const std::string& path, const std::string& scratchWav);
// Peak and RMS level in dBFS over every channel, from sox's stats of the decoded file.
Levels levels(const std::string& path, const std::string& scratchWav);

}  // namespace ulvex::testing
