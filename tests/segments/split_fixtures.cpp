/*
 * Test helpers for the split encoder. encodeSplitFile opens the MP3 output as a descriptor and
 * runs encodeSplit with the scratch files in the output's folder. decodeWith turns an MP3 back
 * into PCM with ffmpeg or the mpg123 reference. makePinkNoise asks sox for repeatable pink noise.
 */
#include "split_fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace ulvex::fixtures {

segments::SplitEncodeResult encodeSplitFile(const std::string& wav, const std::string& mp3,
                                            const LameMp3Format::Settings& settings, int threads, double segmentSeconds,
                                            const tags::TagMap& tags, segments::SplitProgress* progress) {
    // The output is created or truncated up front and given to the job as a descriptor. The caller
    // holds only a path, so the descriptor is closed here on both the return path and the
    // exception path.
    const int fd = ::open(mp3.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + mp3);
    segments::SplitEncodeJob job;
    job.wavPath = wav;
    job.settings = settings;
    job.tags = tags;
    job.outputFd = fd;
    // Scratch segments go beside the output. The cancellation test counts that folder's entries,
    // so anything left behind there would show.
    job.scratchFolder = std::filesystem::path(mp3).parent_path();
    job.policy.seconds = segmentSeconds;
    job.threads = threads;
    segments::SplitProgress own;
    try {
        // With no progress from the caller, a local one is used, so encodeSplit always gets a
        // reference to a live object.
        const segments::SplitEncodeResult result = segments::encodeSplit(job, progress ? *progress : own);
        ::close(fd);
        return result;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

Pcm decodeWith(const std::string& tool, const std::string& mp3, const std::string& scratchWav) {
    if (tool == "ffmpeg") {
        // A failed ffmpeg run gives a default Pcm instead of throwing.
        if (!run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", mp3, "-c:a", "pcm_s16le", scratchWav})) return {};
        return readWav(scratchWav);
    }
    // Any tool name other than ffmpeg goes to the mpg123 reference.
    return mpg123Reference(mp3, scratchWav);
}

void makePinkNoise(const std::string& wav, int rate, int channels, double seconds) {
    if (!run({"sox", "-R", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", wav, "synth",
              std::to_string(seconds), "pinknoise", "gain", "-6"}))
        throw std::runtime_error("sox could not make " + wav);
}

}  // namespace ulvex::fixtures
