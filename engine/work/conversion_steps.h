#pragma once

#include "audio_file.h"
#include "mp3_decoder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ulvex::work {

// The gain an MPEG item is decoded with: 1 without normalisation; with it, the one that brings the
// source's scanned peak to full scale, times value percent. The decoder must have been opened for
// the item (opening forgets the last peak); the scan may take a while.
float normalisationGain(Mp3Decoder& decoder, const std::string& source, int32_t value);
// The same gain for a peak found otherwise, on GetPeakLevel's scale.
float gainForPeak(int32_t peak, int32_t value);

// How long the worker waits before it reads a decode's done state again: about half of what the
// decode still needs at its pace so far, so that a short item's end is seen within a fraction of a
// millisecond and a long one does not wake the worker hundreds of times a second. A cancel wakes it
// at once.
std::chrono::microseconds donePollInterval(float done, std::chrono::steady_clock::duration elapsed);

// The failures the copy below reports, with the numbers the converter has always given them.
AudioError overflowError();
AudioError outOfMemoryError();
AudioError divisionByZeroError();

// A WAV source copied into the MP3 writer one block (one second) at a time. Both objects are opened
// by the constructor and left open: the caller closes them, whatever happened.
class WavBlockCopy {
public:
    // Throws AudioError when the source cannot be read or its format not written.
    WavBlockCopy(AudioFile& read, AudioFile& write, const std::string& source, const std::string& output);

    struct Block {
        int16_t percent;  // of the whole source, after this block
        bool last;        // the announced length is reached: no further read
    };
    // Reads and writes one block; nothing when the source had no more. Throws AudioError.
    std::optional<Block> next();

private:
    AudioFile& read_;
    AudioFile& write_;
    int32_t block_ = 0;
    int64_t full_ = 0;
    int64_t total_ = 0;
};

}  // namespace ulvex::work
