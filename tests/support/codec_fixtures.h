#pragma once

#include "commands.h"
#include "temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

// Fixtures for the codec tests: audio made by the command-line tools (sox, lame, ffmpeg, mpg123)
// and WAV contents read back through libsndfile, in scratch folders.
namespace ulvex::fixtures {

using testing::run;
using testing::TempDir;

// A music-like test signal: two sweeping tones with a tremolo, -3 dBFS.
void makeMusic(const std::string& wav, int rate, int channels, double seconds);
void makeTone(const std::string& wav, int rate, int channels, double seconds, double hz, double gainDb = -3.0);

struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The 16-bit samples of a WAV, read with libsndfile; rate 0 when it cannot be read.
Pcm readWav(const std::string& path);
// What `mpg123 -w` makes of an MPEG file, the reference decoder.
Pcm mpg123Reference(const std::string& mpeg, const std::string& scratchWav);

// Exactly the bytes of a file; empty when it cannot be read.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// Signal power in dB of `test` against `reference`, over the shorter length.
double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& test);
// The magnitude of one frequency in one channel (Goertzel), relative to full scale.
double toneLevel(const Pcm& pcm, int channel, double hz);

// Synthetic MPEG audio frames that no installed encoder makes (layer I; layer II at MPEG-2.5):
// valid headers, a few allocated subbands with pseudo-random samples. version: 1, 2 or 25.
void writeSyntheticMpeg(const std::string& path, int version, int layer, int frames);

// Where the shared test corpus is; empty when it is absent.
std::string corpusDir();

}  // namespace ulvex::fixtures
