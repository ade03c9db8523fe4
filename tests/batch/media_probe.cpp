/*
 * Runs ffprobe, ffmpeg and sox as child processes and turns their text output into MediaInfo and
 * Levels for the end-to-end tests. probe reads the first audio stream's key=value lines from
 * ffprobe, then decodes the file into scratchWav and asks soxi for its frame count. levels decodes
 * the same way and reads sox's stats. Each decode overwrites scratchWav (ffmpeg -y), and a failed
 * decode throws std::runtime_error.
 */
#include "media_probe.h"

#include "codec_fixtures.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace ulvex::testing {

namespace {

// The text after "key" up to the end of its line; "" when the key is absent.
std::string valueAfter(const std::string& text, const std::string& key) {
    // Only the first occurrence of key counts, wherever it falls in the text.
    const auto at = text.find(key);
    if (at == std::string::npos) return "";
    const auto start = at + key.size();
    // When the key sits on the last line with no newline after it, find returns npos, the length
    // wraps, and substr takes the rest of the text.
    return text.substr(start, text.find('\n', start) - start);
}

double number(const std::string& text) {
    // std::stod throws on text that is not a number, so callers must screen out values such as
    // "N/A" first.
    return text.empty() ? 0.0 : std::stod(text);
}

// Decoded to a 16-bit or float WAV that sox reads whatever the source's codec.
void decode(const std::string& path, const std::string& scratchWav) {
    if (!fixtures::run({"ffmpeg", "-v", "error", "-y", "-i", path, "-c:a", "pcm_f32le", scratchWav}))
        throw std::runtime_error("ffmpeg cannot decode " + path);
}

}  // namespace

MediaInfo probe(const std::string& path, const std::string& scratchWav) {
    // With default=nw=1 ffprobe prints bare key=value lines, one per entry, for the first audio
    // stream only.
    const std::string stream = capture({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=codec_name,sample_rate,channels,bit_rate", "-of", "default=nw=1", path},
                                       ErrorOutput::captured)
                                   .output;
    MediaInfo info;
    info.codec = valueAfter(stream, "codec_name=");
    // An unreadable file returns with every number still 0 and is never decoded, so probe does not
    // throw for it.
    if (info.codec.empty()) return info;
    info.rate = static_cast<int>(number(valueAfter(stream, "sample_rate=")));
    info.channels = static_cast<int>(number(valueAfter(stream, "channels=")));
    const std::string bitRate = valueAfter(stream, "bit_rate=");
    // ffprobe prints "N/A" when a stream has no bit rate; this is mapped to 0 before it reaches
    // std::stod.
    info.bitRate = bitRate == "N/A" ? 0 : static_cast<int64_t>(number(bitRate));
    decode(path, scratchWav);
    info.frames =
        static_cast<int64_t>(number(capture({"soxi", "-V1", "-s", scratchWav}, ErrorOutput::captured).output));
    return info;
}

Levels levels(const std::string& path, const std::string& scratchWav) {
    decode(path, scratchWav);
    const std::string stats = capture({"sox", "-V1", scratchWav, "-n", "stats"}, ErrorOutput::captured).output;
    // Each value is the rest of the stats line, and extraction reads its first number. A missing
    // line leaves an empty stream, the extraction fails, and the field stays 0.
    std::istringstream peak(valueAfter(stats, "Pk lev dB")), rms(valueAfter(stats, "RMS lev dB"));
    Levels result;
    peak >> result.peakDb;
    rms >> result.rmsDb;
    return result;
}

}  // namespace ulvex::testing
