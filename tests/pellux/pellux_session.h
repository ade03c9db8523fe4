#pragma once

#include "pellux.h"
#include "wait_until.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace ulvex::fixtures {

// One library handle for a test, deleted at the end.
class PelluxSession {
public:
    PelluxSession() : handle(NewDecoder()) {}
    ~PelluxSession() { DelDecoder(handle); }
    PelluxSession(const PelluxSession&) = delete;
    PelluxSession& operator=(const PelluxSession&) = delete;

    // Polls until GetDone reaches 1.0; false when it does not within a minute (a hang).
    bool waitDone() const {
        return testing::waitUntil([this] { return GetDone(handle) >= 1.0f; }, std::chrono::minutes(1));
    }

    // Open, Decode, wait, Close: the result of Close, or a hang marker.
    int32_t convert(const std::string& source, const std::string& wav, int32_t freq = 0, int32_t nch = 0,
                    float vol = 1.0f) {
        if (Open(handle, wav.c_str(), freq, nch) != PELLUX_OK) return kOpenRefused;
        Decode(handle, source.c_str(), vol);
        if (!waitDone()) return kHung;
        return Close(handle);
    }

    static constexpr int32_t kOpenRefused = -100;
    static constexpr int32_t kHung = -101;
    const int32_t handle;
};

}  // namespace ulvex::fixtures
