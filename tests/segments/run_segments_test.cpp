// The segments' threads: each index once, a thread that joins while they run takes the indices not
// yet started, and nothing joins outside a run.
#include "run_segments.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ulvex::segments {
namespace {

TEST(RunSegments, AThreadThatJoinsTakesTheIndicesNotYetStarted) {
    SplitProgress progress;
    EXPECT_FALSE(progress.helperWanted());
    EXPECT_FALSE(progress.addHelper());
    std::mutex mutex;
    std::condition_variable changed;
    bool othersDone = false;
    std::vector<std::thread::id> ranOn(4);
    std::thread joining([&] {
        // Index 0 holds the first thread until the others are done: only a thread that joined can
        // take them.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ranOn[0] != std::thread::id(); });
        lock.unlock();
        EXPECT_TRUE(progress.helperWanted());
        EXPECT_TRUE(progress.addHelper());
    });
    runSegments(4, 1, progress, [&](size_t i) {
        std::unique_lock lock(mutex);
        ranOn[i] = std::this_thread::get_id();
        changed.notify_all();
        if (i == 0) changed.wait(lock, [&] { return othersDone; });
        if (i == 3) othersDone = true;
        changed.notify_all();
    });
    joining.join();
    EXPECT_EQ(std::set<std::thread::id>(ranOn.begin() + 1, ranOn.end()).size(), 1u);
    EXPECT_NE(ranOn[1], ranOn[0]);
    EXPECT_FALSE(progress.helperWanted());
    EXPECT_FALSE(progress.addHelper());
}

TEST(RunSegments, TheFirstFailureByIndexComesBackAfterEveryIndexRan) {
    SplitProgress progress;
    std::mutex mutex;
    std::set<size_t> ran;
    try {
        runSegments(6, 3, progress, [&](size_t i) {
            {
                const std::lock_guard lock(mutex);
                ran.insert(i);
            }
            if (i == 2 || i == 4) throw std::runtime_error("segment " + std::to_string(i));
        });
        FAIL() << "no failure came back";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "segment 2");
    }
    EXPECT_EQ(ran.size(), 6u);
}

}  // namespace
}  // namespace ulvex::segments
