/*
 * Builds and inspects audio for the codec tests. sox makes test WAVs, and libsndfile reads WAVs
 * back as interleaved 16-bit samples. mpg123 decodes MPEG to a scratch WAV that is read the same
 * way, and two measures (SNR and a Goertzel single-frequency level) compare decoded audio.
 * writeSyntheticMpeg packs headers, allocations, scale factors and samples most significant bit
 * first through BitWriter, then pads each frame to its fixed size. The make functions throw when
 * sox fails; the readers return empty results instead.
 */
#include "codec_fixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace ulvex::fixtures {

void makeMusic(const std::string& wav, int rate, int channels, double seconds) {
    // sox with the null input (-n) synthesises a sine sweeping from 200 to 2000 Hz as 16-bit audio
    // at the given rate and channel count.
    std::vector<std::string> argv{"sox",
                                  "-n",
                                  "-r",
                                  std::to_string(rate),
                                  "-c",
                                  std::to_string(channels),
                                  "-b",
                                  "16",
                                  wav,
                                  "synth",
                                  std::to_string(seconds),
                                  "sine",
                                  "200-2000"};
    // With more than one channel a second sweep, 300 to 3000 Hz, is added to the synth.
    if (channels > 1) argv.insert(argv.end(), {"sine", "300-3000"});
    // A 6 Hz tremolo at 40% depth, then 3 dB of attenuation.
    argv.insert(argv.end(), {"tremolo", "6", "40", "gain", "-3"});
    if (!run(argv)) throw std::runtime_error("sox could not make " + wav);
}

void makeTone(const std::string& wav, int rate, int channels, double seconds, double hz, double gainDb) {
    // -R asks sox for repeatable output, so the same arguments give the same file.
    if (!run({"sox", "-R", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", wav, "synth",
              std::to_string(seconds), "sine", std::to_string(hz), "gain", std::to_string(gainDb)}))
        throw std::runtime_error("sox could not make " + wav);
}

Pcm readWav(const std::string& path) {
    Pcm pcm;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // An unreadable file leaves rate and channels at 0 and no samples, so frames() is 0.
    if (!file) return pcm;
    pcm.rate = info.samplerate;
    pcm.channels = info.channels;
    // Room for the frame count the header claims; shrunk below to the frames actually read.
    pcm.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, pcm.samples.data(), info.frames);
    pcm.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(file);
    return pcm;
}

Pcm mpg123Reference(const std::string& mpeg, const std::string& scratchWav) {
    // -w writes the decode as a WAV to scratchWav; a failing mpg123 gives an empty Pcm.
    if (!run({"mpg123", "-q", "-w", scratchWav, mpeg})) return {};
    return readWav(scratchWav);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the string is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream flushes and closes at the end of the statement; a failed write is not
    // reported.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& test) {
    const size_t n = std::min(reference.size(), test.size());
    double signal = 0.0;
    double noise = 0.0;
    for (size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        noise += (double(reference[i]) - test[i]) * (double(reference[i]) - test[i]);
    }
    // Noise is floored at 1e-9 so identical inputs give a finite figure, e.g. signal 1e6 gives 150
    // dB; empty inputs give log10(0), minus infinity.
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}

double toneLevel(const Pcm& pcm, int channel, double hz) {
    const size_t n = pcm.frames();
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / pcm.rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Samples are scaled by 32768 into [-1, 1) and taken from the chosen channel of each
        // interleaved frame.
        const double s0 = pcm.samples[i * static_cast<size_t>(pcm.channels) + static_cast<size_t>(channel)] / 32768.0 +
                          coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // The bin power becomes an amplitude: a full-scale sine with whole cycles in the window comes
    // out near 1.0, one at -3 dB near 0.71.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

namespace {

// Appends bits most significant first, growing a byte string one zeroed byte at a time.
class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= static_cast<char>(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    // Zero-fills (or truncates) to exactly `bytes` and moves the cursor there.
    void padTo(size_t bytes) {
        bytes_.resize(bytes, 0);
        used_ = bytes * 8;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t used_ = 0;
};

}  // namespace

void writeSyntheticMpeg(const std::string& path, int version, int layer, int frames) {
    // Sampling index 1 (48, 24 or 12 kHz) and a bitrate that makes whole frames without padding.
    const uint32_t versionBits = version == 1 ? 3 : version == 2 ? 2 : 0;
    const uint32_t layerBits = layer == 1 ? 3 : 2;
    uint32_t bitrateIndex = 0;
    size_t frameBytes = 0;
    if (layer == 1) {
        bitrateIndex = version == 1 ? 12 : version == 2 ? 12 : 6;  // 384, 192, 96 kbit/s
        frameBytes = 384;
    } else {
        // Only MPEG-2 and MPEG-2.5 layer II are made here.
        if (version == 1) throw std::invalid_argument("ffmpeg makes MPEG-1 layer II");
        bitrateIndex = version == 2 ? 10 : 6;  // 96 or 48 kbit/s: 576 bytes at 24 or 12 kHz
        frameBytes = 576;
    }
    // A fixed seed makes every call write the same bytes.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t levels) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % levels;
    };
    std::string stream;
    for (int f = 0; f < frames; ++f) {
        BitWriter bits;
        // 11-bit frame sync.
        bits.put(0x7FF, 11);
        bits.put(versionBits, 2);
        bits.put(layerBits, 2);
        bits.put(1, 1);  // no CRC
        bits.put(bitrateIndex, 4);
        bits.put(1, 2);  // sampling index
        bits.put(0, 2);  // padding, private
        bits.put(3, 2);  // mono
        bits.put(0, 2);  // mode extension
        bits.put(1, 2);  // copyright 0, original 1
        bits.put(0, 2);  // emphasis
        if (layer == 1) {
            // Subbands 0..7 with 6-bit samples (allocation code 5), the others empty.
            for (int sb = 0; sb < 32; ++sb) bits.put(sb < 8 ? 5 : 0, 4);
            // One scale factor for each allocated subband, 8 to 15.
            for (int sb = 0; sb < 8; ++sb) bits.put(static_cast<uint32_t>(8 + sb), 6);
            // Twelve samples per allocated subband, each 0 to 62.
            for (int s = 0; s < 12; ++s)
                for (int sb = 0; sb < 8; ++sb) bits.put(next(63), 6);
        } else {
            // Lower sampling frequencies' table: 30 subbands, 4/3/2 allocation bits; subbands 0..3
            // with allocation 5 (15 levels, 4-bit samples, not grouped).
            for (int sb = 0; sb < 30; ++sb) bits.put(sb < 4 ? 5 : 0, sb < 4 ? 4 : sb < 11 ? 3 : 2);
            for (int sb = 0; sb < 4; ++sb) bits.put(0, 2);  // scale factor selection: three factors
            for (int sb = 0; sb < 4; ++sb)
                for (int part = 0; part < 3; ++part) bits.put(static_cast<uint32_t>(10 + sb + part), 6);
            for (int granule = 0; granule < 12; ++granule)
                for (int sb = 0; sb < 4; ++sb)
                    for (int s = 0; s < 3; ++s) bits.put(next(15), 4);
        }
        bits.padTo(frameBytes);
        stream += bits.bytes();
    }
    writeBytes(path, stream);
}

std::string corpusDir() {
#ifdef ULVEX_CORPUS_DIR
    // The build may name the corpus folder; when it does not, or the folder is absent, the result
    // is empty.
    const std::string dir = ULVEX_CORPUS_DIR;
    if (std::filesystem::is_directory(dir)) return dir;
#endif
    return {};
}

}  // namespace ulvex::fixtures
