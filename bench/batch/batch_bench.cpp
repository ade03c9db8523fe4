// The batch driver, headless, on 20 one-minute MP3 files and 20 one-minute WAV files, beside the
// peer tools run one after another on the same files (mpg123 -w, lame). Also the latency that the
// 300 ms update timer adds to each MPEG item. Run by hand on a release build; not run by the tests.

#include "codec_fixtures.h"
#include "fake_event_loop.h"
#include "headless_batch.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ulvex;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 20;
constexpr double kSeconds = 60;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One batch over `items` into `outFolder`; the timer ticks every `tick` after it was switched on,
// as the window's timer does.
double runBatch(const std::vector<std::string>& items, const std::string& outFolder, Clock::duration tick) {
    std::filesystem::create_directories(outFolder);
    ConversionSettings settings;
    settings.mainDecodeInSameFolder = false;
    settings.mainDecodePath = outFolder;
    // The same MP3 format as the peer: 44100 Hz, 128 kbit/s, joint stereo.
    settings.mp3SamplingFreq = 7;
    settings.mp3BitRateQuality = 9;
    settings.mp3ChannelMode = 2;
    testing::FakeEventLoop events;
    const testing::HeadlessRunResult run = testing::runHeadlessBatch(items, settings, events, tick);
    if (!run.messages.empty() || !run.complete)
        std::fprintf(stderr, "the batch did not convert everything: %s\n",
                     run.messages.empty() ? "not complete" : run.messages.front().c_str());
    return std::chrono::duration<double>(run.elapsed).count();
}

double runEach(const std::vector<std::string>& items, const std::function<std::vector<std::string>(int)>& command) {
    return secondsOf([&] {
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (!fixtures::run(command(i))) std::fprintf(stderr, "failed: %s\n", command(i).front().c_str());
    });
}

void report(const char* what, double ours, double peer, const char* peerName) {
    std::printf("%-12s batch %7.2f s (%6.1f ms/item)   %-10s %7.2f s (%6.1f ms/item)   ratio %.2f\n", what, ours,
                1000 * ours / kFiles, peerName, peer, 1000 * peer / kFiles, ours / peer);
}

}  // namespace

int main() {
    fixtures::TempDir work;
    std::printf("Making %d one-minute WAV files and %d one-minute MP3 files ...\n", kFiles, kFiles);
    std::vector<std::string> wavs, mp3s;
    for (int i = 0; i < kFiles; ++i) {
        wavs.push_back(work.file("in/track" + std::to_string(i) + ".wav"));
        mp3s.push_back(work.file("in/song" + std::to_string(i) + ".mp3"));
    }
    std::filesystem::create_directories(work.file("in"));
    fixtures::makeMusic(wavs[0], 44100, 2, kSeconds);
    fixtures::run({"lame", "--quiet", "-b", "128", wavs[0], mp3s[0]});
    for (size_t i = 1; i < kFiles; ++i) {
        std::filesystem::copy_file(wavs[0], wavs[i]);
        std::filesystem::copy_file(mp3s[0], mp3s[i]);
    }

    std::filesystem::create_directories(work.file("peer"));
    const double mpg123 = runEach(mp3s, [&](int i) {
        return std::vector<std::string>{"mpg123", "-q", "-w", work.file("peer/" + std::to_string(i) + ".wav"),
                                        mp3s[static_cast<size_t>(i)]};
    });
    const double lame = runEach(wavs, [&](int i) {
        const std::string mp3 = work.file("peer/" + std::to_string(i) + ".mp3");
        return std::vector<std::string>{"lame", "--quiet", "-b", "128", "-m", "j", wavs[static_cast<size_t>(i)], mp3};
    });
    const double mp3Batch = runBatch(mp3s, work.file("out-timer"), std::chrono::milliseconds(300));
    const double mp3Polled = runBatch(mp3s, work.file("out-polled"), std::chrono::milliseconds(1));
    const double wavBatch = runBatch(wavs, work.file("out-wav"), std::chrono::milliseconds(300));

    std::printf("\n%d files of %.0f s each, 44100 Hz stereo\n", kFiles, kSeconds);
    report("MP3 -> WAV", mp3Batch, mpg123, "mpg123 -w");
    report("WAV -> MP3", wavBatch, lame, "lame");
    std::printf("MP3 -> WAV with the decoder polled every 1 ms instead: %.2f s (%.1f ms/item), ratio to mpg123 %.2f\n",
                mp3Polled, 1000 * mp3Polled / kFiles, mp3Polled / mpg123);
    std::printf("latency the 300 ms timer adds per MPEG item: %.1f ms\n", 1000 * (mp3Batch - mp3Polled) / kFiles);
    return 0;
}
