// libFuzzer target: any bytes as a WAV file through the audio-file library's reader.
#include "audio_file.h"
#include "sndfile_lame_audio_file.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A file in /tmp for the input, removed when the fuzzer ends.
struct ScratchFile {
    ScratchFile() {
        const int fd = mkstemp(path.data());
        if (fd >= 0) close(fd);
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path = "/tmp/ulvex-fuzz-wav-XXXXXX";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile input;
    if (std::FILE* file = std::fopen(input.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ulvex::SndfileLameAudioFile reader;
    try {
        reader.OpenForReading(input.path, 0, 1);
        // Blocks as the converter reads them (a second of a stereo source), a bounded number.
        for (int i = 0; i < 64 && !reader.ReadSamples(reader.SampleRate()).empty(); ++i) {
        }
    } catch (const ulvex::AudioError&) {
    }
    reader.CloseAudio();
    return 0;
}
