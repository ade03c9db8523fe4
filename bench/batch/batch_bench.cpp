// The batch driver, headless, on 16 one-minute MP3 files and 16 one-minute WAV files, beside the
// peer tools run one after another on the same files (mpg123 -w, lame): with the work ahead on every
// core as the window runs it, and with one worker (ULVEX_JOBS=1). The timer ticks every 300 ms as the
// window's does. Prints the time per item and how busy each core was. Run by hand on a release
// build; not run by the tests. The machine may be shared: other work shows in the core figures.
// `batch_bench FILES SECONDS` changes the list: `batch_bench 1 600` is one 10-minute item, which the
// work ahead converts in segments on every core.

#include "codec_fixtures.h"
#include "fake_event_loop.h"
#include "headless_batch.h"

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ulvex;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Busy and total jiffies of each core, from /proc/stat.
std::vector<std::pair<long long, long long>> coreTimes() {
    std::vector<std::pair<long long, long long>> cores;
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);) {
        if (!line.starts_with("cpu") || line.starts_with("cpu ")) continue;
        std::istringstream fields(line.substr(line.find(' ')));
        long long value = 0, total = 0, idle = 0;
        for (int i = 0; fields >> value; ++i) {
            total += value;
            if (i == 3 || i == 4) idle += value;  // idle, iowait
        }
        cores.emplace_back(total - idle, total);
    }
    return cores;
}

double processCpuSeconds() {
    rusage self{};
    rusage children{};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;     // of this process and the peers it ran
    double driverSeconds = 0;  // of the thread that runs the batch driver, as the window's UI thread
    std::vector<double> busy;  // per core, percent, whoever kept it busy
};

Measured measure(const std::function<double()> work) {
    const auto cores = coreTimes();
    const double cpu = processCpuSeconds();
    const double driver = threadCpuSeconds();
    Measured measured;
    measured.seconds = work();
    measured.cpuSeconds = processCpuSeconds() - cpu;
    measured.driverSeconds = threadCpuSeconds() - driver;
    const auto after = coreTimes();
    for (size_t i = 0; i < cores.size() && i < after.size(); ++i) {
        const double total = static_cast<double>(after[i].second - cores[i].second);
        measured.busy.push_back(total > 0 ? 100.0 * static_cast<double>(after[i].first - cores[i].first) / total : 0);
    }
    return measured;
}

// One batch over `items` into `outFolder` with `jobs` workers (0: one per core); the timer ticks
// every 300 ms while it is on, or at once when a finished item asks for it.
double runBatch(const std::vector<std::string>& items, const std::string& outFolder, int jobs) {
    std::filesystem::create_directories(outFolder);
    ConversionSettings settings;
    settings.mainDecodeInSameFolder = false;
    settings.mainDecodePath = outFolder;
    // The same MP3 format as the peer: 44100 Hz, 128 kbit/s, joint stereo.
    settings.mp3SamplingFreq = 7;
    settings.mp3BitRateQuality = 9;
    settings.mp3ChannelMode = 2;
    testing::FakeEventLoop events;
    const testing::HeadlessRunResult run = testing::runHeadlessBatch(
        items, settings, events, std::chrono::milliseconds(300), Clock::duration::max(), jobs);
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

std::string busyText(const Measured& measured) {
    std::string text;
    for (size_t i = 0; i < measured.busy.size(); ++i) {
        char core[400];
        std::snprintf(core, sizeof core, "%score %zu %3.0f%%", i ? ", " : "", i, measured.busy[i]);
        text += core;
    }
    return text;
}

void line(const char* what, const Measured& measured, int files) {
    std::printf("  %-26s %7.2f s  %7.1f ms/item  cpu %6.2f s (driver %.3f s)  [%s]\n", what, measured.seconds,
                1000 * measured.seconds / files, measured.cpuSeconds, measured.driverSeconds,
                busyText(measured).c_str());
}

void compare(const char* job, const char* peerName, const Measured& peer, const Measured& ahead, const Measured& one,
             double goal, int files) {
    std::printf("%s\n", job);
    line((std::string(peerName) + ", back to back").c_str(), peer, files);
    line("batch, work ahead", ahead, files);
    line("batch, ULVEX_JOBS=1", one, files);
    std::printf("  ratio to %s: %.2f with work ahead (goal at most %.2f), %.2f with one worker\n", peerName,
                ahead.seconds / peer.seconds, goal, one.seconds / peer.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc == 3 ? std::max(1, std::atoi(argv[1])) : 16;
    const double seconds = argc == 3 ? std::max(1.0, std::atof(argv[2])) : 60.0;
    fixtures::TempDir work;
    std::printf("Making %d WAV files and %d MP3 files of %.0f s ...\n", files, files, seconds);
    std::vector<std::string> wavs, mp3s;
    for (int i = 0; i < files; ++i) {
        wavs.push_back(work.file("in/track" + std::to_string(i) + ".wav"));
        mp3s.push_back(work.file("in/song" + std::to_string(i) + ".mp3"));
    }
    std::filesystem::create_directories(work.file("in"));
    fixtures::makeMusic(wavs[0], 44100, 2, seconds);
    fixtures::run({"lame", "--quiet", "-b", "128", wavs[0], mp3s[0]});
    for (size_t i = 1; i < wavs.size(); ++i) {
        std::filesystem::copy_file(wavs[0], wavs[i]);
        std::filesystem::copy_file(mp3s[0], mp3s[i]);
    }

    std::filesystem::create_directories(work.file("peer"));
    const Measured mpg123 = measure([&] {
        return runEach(mp3s, [&](int i) {
            return std::vector<std::string>{"mpg123", "-q", "-w", work.file("peer/" + std::to_string(i) + ".wav"),
                                            mp3s[static_cast<size_t>(i)]};
        });
    });
    const Measured lame = measure([&] {
        return runEach(wavs, [&](int i) {
            const std::string mp3 = work.file("peer/" + std::to_string(i) + ".mp3");
            return std::vector<std::string>{"lame", "--quiet", "-b", "128", "-m", "j", wavs[static_cast<size_t>(i)],
                                            mp3};
        });
    });
    const Measured mp3Ahead = measure([&] { return runBatch(mp3s, work.file("mp3-ahead"), 0); });
    const Measured wavAhead = measure([&] { return runBatch(wavs, work.file("wav-ahead"), 0); });
    const Measured mp3One = measure([&] { return runBatch(mp3s, work.file("mp3-one"), 1); });
    const Measured wavOne = measure([&] { return runBatch(wavs, work.file("wav-one"), 1); });

    std::printf("\n%d files of %.0f s each, 44100 Hz stereo; work ahead on %u cores\n", files, seconds,
                std::thread::hardware_concurrency());
    // A list of items gains from the work ahead; one long item from its segments on every core.
    compare("MP3 -> WAV", "mpg123 -w", mpg123, mp3Ahead, mp3One, files == 1 ? 0.60 : 0.45, files);
    compare("WAV -> MP3 (128 kbit/s joint stereo)", "lame", lame, wavAhead, wavOne, files == 1 ? 0.55 : 0.45, files);
    return 0;
}
