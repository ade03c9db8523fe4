// Preloaded (LD_PRELOAD) into a program under test: encoding audio at the rate ULVEX_ENCODER_THROWS_AT
// (in Hz) throws an exception nobody expects, as a fault deep in a job would. Every other call passes
// through to LAME.
#include <dlfcn.h>
#include <lame/lame.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void throwAtTheChosenRate(lame_global_flags* lame) {
    const char* rate = std::getenv("ULVEX_ENCODER_THROWS_AT");
    if (rate && std::to_string(lame_get_in_samplerate(lame)) == rate) throw std::logic_error("an injected fault");
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int lame_encode_buffer_ieee_float(lame_global_flags* lame, const float left[], const float right[],
                                             int samples, unsigned char* mp3, int size) {
    throwAtTheChosenRate(lame);
    static const auto next = real<decltype(&lame_encode_buffer_ieee_float)>("lame_encode_buffer_ieee_float");
    return next(lame, left, right, samples, mp3, size);
}

extern "C" int lame_encode_buffer_interleaved_ieee_float(lame_global_flags* lame, const float pcm[], int samples,
                                                         unsigned char* mp3, int size) {
    throwAtTheChosenRate(lame);
    static const auto next =
        real<decltype(&lame_encode_buffer_interleaved_ieee_float)>("lame_encode_buffer_interleaved_ieee_float");
    return next(lame, pcm, samples, mp3, size);
}
