#pragma once

#include "pellux_mp3_decoder.h"

#include <cstdint>
#include <string>

namespace ulvex {

// The nine entry points of a loaded decoder library.
struct PelluxMp3Decoder::EntryPoints {
    int32_t (*NewDecoder)();
    int32_t (*DelDecoder)(int32_t);
    int32_t (*Open)(int32_t, const char*, int32_t, int32_t);
    int32_t (*Close)(int32_t);
    int32_t (*Decode)(int32_t, const char*, float);
    int32_t (*ScanPeaks)(int32_t, const char*);
    int32_t (*GetPeakLevel)(int32_t);
    float (*GetDone)(int32_t);
    int32_t (*Cancel)(int32_t);
};

// Loads the library at path once and binds its entry points; throws AudioError when it cannot.
// A loaded library stays loaded: a decoder's threads may still be on their way out of it.
const PelluxMp3Decoder::EntryPoints& bindPelluxLibrary(const std::string& path);

}  // namespace ulvex
