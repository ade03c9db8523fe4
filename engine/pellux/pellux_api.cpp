// The library's C entry points: a table from handles to decoders. No exception leaves here.
#include "decoder_instance.h"
#include "pellux.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace {

using pellux::DecoderInstance;

struct HandleTable {
    std::mutex mutex;
    std::map<int32_t, std::shared_ptr<DecoderInstance>> decoders;
    int32_t lastHandle = 0;  // handles are never reused, so a stale one reaches nothing
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

// A decoder stays alive while a call on it runs, even when DelDecoder removes it meanwhile.
std::shared_ptr<DecoderInstance> find(int32_t h) {
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.decoders.find(h);
    return it == t.decoders.end() ? nullptr : it->second;
}

template <typename Call>
int32_t withDecoder(int32_t h, Call call) {
    try {
        const auto decoder = find(h);
        return decoder ? call(*decoder) : PELLUX_NO_SUCH_HANDLE;
    } catch (...) {
        // Out of memory or threads: nothing may leave a C entry point.
        return PELLUX_WRITE_FAILED;
    }
}

}  // namespace

extern "C" {

int32_t NewDecoder(void) {
    try {
        auto decoder = std::make_shared<DecoderInstance>();
        HandleTable& t = table();
        std::lock_guard lock(t.mutex);
        if (t.lastHandle == std::numeric_limits<int32_t>::max()) return PELLUX_NO_SUCH_HANDLE;
        t.decoders.emplace(++t.lastHandle, std::move(decoder));
        return t.lastHandle;
    } catch (...) {
        return PELLUX_NO_SUCH_HANDLE;
    }
}

int32_t DelDecoder(int32_t h) {
    std::shared_ptr<DecoderInstance> decoder;
    {
        HandleTable& t = table();
        std::lock_guard lock(t.mutex);
        const auto it = t.decoders.find(h);
        if (it == t.decoders.end()) return PELLUX_NO_SUCH_HANDLE;
        decoder = std::move(it->second);
        t.decoders.erase(it);
    }
    // Outside the table's lock: stopping the worker may take a moment.
    decoder->cancel();
    decoder->close();
    return PELLUX_OK;
}

int32_t Open(int32_t h, const char* wavPath, int32_t freq, int32_t nch) {
    if (!wavPath) return PELLUX_OUTPUT_UNWRITABLE;
    return withDecoder(h, [&](DecoderInstance& d) { return d.open(wavPath, freq, nch); });
}

int32_t Close(int32_t h) {
    return withDecoder(h, [](DecoderInstance& d) { return d.close(); });
}

int32_t Decode(int32_t h, const char* mpegPath, float vol) {
    if (!mpegPath) mpegPath = "";
    return withDecoder(h, [&](DecoderInstance& d) { return d.decode(mpegPath, vol); });
}

int32_t ScanPeaks(int32_t h, const char* mpegPath) {
    if (!mpegPath) mpegPath = "";
    return withDecoder(h, [&](DecoderInstance& d) { return d.scanPeaks(mpegPath); });
}

int32_t GetPeakLevel(int32_t h) {
    const auto decoder = find(h);
    return decoder ? decoder->peakLevel() : 0;
}

float GetDone(int32_t h) {
    // An unknown handle has nothing running: finished, so that no caller polls forever.
    const auto decoder = find(h);
    return decoder ? decoder->done() : 1.0f;
}

int32_t Cancel(int32_t h) {
    return withDecoder(h, [](DecoderInstance& d) { return d.cancel(); });
}

}  // extern "C"
