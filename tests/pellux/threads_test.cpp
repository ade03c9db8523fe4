// Calls from several threads at once, as the converter's UI thread and its helper threads make
// them; the ThreadSanitizer build runs these with the library's own worker threads.
#include "codec_fixtures.h"
#include "pellux_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ulvex::fixtures {
namespace {

std::string makeMp3(const TempDir& dir, const std::string& name, double seconds) {
    makeMusic(dir.file(name + ".wav"), 44100, 2, seconds);
    // lame's result is not checked. A failed encode surfaces as a failed convert.
    run({"lame", "--quiet", "-b", "128", dir.file(name + ".wav"), dir.file(name + ".mp3")});
    return dir.file(name + ".mp3");
}

TEST(Threads, SeveralHandlesOnSeveralThreads) {
    TempDir dir;
    const std::string mp3 = makeMp3(dir, "music", 3.0);
    std::vector<std::thread> threads;
    // Atomic because the four threads increment it concurrently.
    std::atomic<int> failures{0};
    // Four threads, each with its own handle and three conversions into its own file. Odd threads
    // resample to 44.1 kHz stereo and even threads keep the native format.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            PelluxSession session;
            for (int round = 0; round < 3; ++round) {
                const std::string out = dir.file("out" + std::to_string(t) + ".wav");
                if (session.convert(mp3, out, t % 2 ? 44100 : 0, t % 2 ? 2 : 0) != PELLUX_OK) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

TEST(Threads, ControlCallsWhileAScanRunsElsewhere) {
    TempDir dir;
    const std::string mp3 = makeMp3(dir, "music", 20.0);
    PelluxSession session;
    ASSERT_EQ(Open(session.handle, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    // The scan runs on a second thread while this thread drives the same handle.
    std::thread scan([&] { ScanPeaks(session.handle, mp3.c_str()); });
    // Meanwhile: a decode, progress polls, peaks, a cancel and a new output.
    Decode(session.handle, mp3.c_str(), 0.5f);
    for (int i = 0; i < 50; ++i) {
        GetDone(session.handle);
        GetPeakLevel(session.handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Cancel(session.handle);
    // This Open comes after the scan started. A peak from that scan must not survive it.
    Open(session.handle, dir.file("other.wav").c_str(), 44100, 2);
    scan.join();
    EXPECT_EQ(GetPeakLevel(session.handle), 0) << "the scan began before the last Open";
    EXPECT_EQ(Close(session.handle), PELLUX_OK);
}

TEST(Threads, DeleteWhileOthersStillCall) {
    TempDir dir;
    const std::string mp3 = makeMp3(dir, "music", 20.0);
    const int32_t h = NewDecoder();
    ASSERT_EQ(Open(h, dir.file("out.wav").c_str(), 0, 0), PELLUX_OK);
    ASSERT_EQ(Decode(h, mp3.c_str(), 1.0f), PELLUX_OK);
    // Atomic because the poller reads it while this thread sets it.
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        while (!stop) {
            GetDone(h);
            GetPeakLevel(h);
        }
    });
    std::thread scanner([&] { ScanPeaks(h, mp3.c_str()); });
    // 20 ms lets the poller and the scanner begin before the delete.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(DelDecoder(h), PELLUX_OK);
    scanner.join();
    stop = true;
    poller.join();
    // After the delete the handle is unknown, even to a call made on the same thread.
    EXPECT_EQ(Close(h), PELLUX_NO_SUCH_HANDLE);
}

}  // namespace
}  // namespace ulvex::fixtures
