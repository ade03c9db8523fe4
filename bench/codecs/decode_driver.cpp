// Decodes one MPEG file to WAV through libpellux.so, as the converter does: for timing by hand.
// Usage: codec_bench_decode SOURCE TARGET [FREQ NCH]
#include "pellux.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE TARGET [FREQ NCH]\n", argv[0]);
        return 2;
    }
    const int32_t freq = argc == 5 ? std::atoi(argv[3]) : 0;
    const int32_t nch = argc == 5 ? std::atoi(argv[4]) : 0;
    const int32_t h = NewDecoder();
    Open(h, argv[2], freq, nch);
    Decode(h, argv[1], 1.0f);
    while (GetDone(h) < 1.0f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t result = Close(h);
    DelDecoder(h);
    if (result != PELLUX_OK) std::fprintf(stderr, "decoding failed: %d\n", result);
    return result == PELLUX_OK ? 0 : 1;
}
