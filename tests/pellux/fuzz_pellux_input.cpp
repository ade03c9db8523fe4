// libFuzzer target: any bytes as an MPEG source through the decoder library, scanned and decoded.
#include "pellux.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// A file in /tmp, removed when the fuzzer ends.
struct ScratchFile {
    explicit ScratchFile(std::string pattern) : path(std::move(pattern)) {
        const int fd = mkstemp(path.data());
        if (fd >= 0) close(fd);
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile source("/tmp/ulvex-fuzz-mpeg-XXXXXX");
    static const ScratchFile target("/tmp/ulvex-fuzz-wav-XXXXXX");
    static const int32_t handle = NewDecoder();
    if (std::FILE* file = std::fopen(source.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ScanPeaks(handle, source.path.c_str());
    // Every other input also through the rate converter.
    const bool cd = size % 2 == 1;
    Open(handle, target.path.c_str(), cd ? 44100 : 0, cd ? 2 : 0);
    Decode(handle, source.path.c_str(), 1.0f);
    while (GetDone(handle) < 1.0f) std::this_thread::yield();
    Close(handle);
    return 0;
}
