#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace pellux {

// One decoder of the library: an output named by open(), filled by a worker thread that decode()
// starts. Every operation may be called from any thread.
class DecoderInstance {
public:
    DecoderInstance() = default;
    ~DecoderInstance();
    DecoderInstance(const DecoderInstance&) = delete;
    DecoderInstance& operator=(const DecoderInstance&) = delete;

    int32_t open(const std::string& wavPath, int32_t freq, int32_t nch);
    int32_t close();
    int32_t decode(const std::string& mpegPath, float vol);
    int32_t scanPeaks(const std::string& mpegPath);
    int32_t peakLevel() const { return peak_; }
    float done() const { return done_; }
    int32_t cancel();

private:
    struct Output {
        std::string path;
        int32_t freq = 0;  // 0: the source's
        int32_t nch = 0;   // 0: the source's
    };

    // Both with mutex_ held.
    void stopWorker();
    int32_t closeLocked();

    // The worker thread's whole life: decodes source into output, then records how it ended.
    void run(const std::string& source, float vol, const Output& output);
    int32_t decodeInto(const std::string& source, float vol, const Output& output);

    std::mutex mutex_;  // serialises open, close, decode and cancel
    std::thread worker_;
    Output output_;
    bool opened_ = false;

    std::atomic<bool> stop_{false};
    std::atomic<float> done_{0.0f};
    std::atomic<int32_t> result_{0};
    std::atomic<int32_t> peak_{0};
    // Bumped by open() and cancel(): a scan that began before either records nothing.
    std::atomic<uint64_t> openCount_{0};
    std::atomic<uint64_t> cancelCount_{0};
};

}  // namespace pellux
