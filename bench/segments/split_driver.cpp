// One item in segments: `segments_bench encode|decode SOURCE TARGET THREADS [SEGMENT_SECONDS]`.
// Prints the wall time, each segment's own time summed, and the wall time that CORES cores would
// take by the same schedule (the segments handed out in order to whichever worker is free, the
// joining after them as measured).
#include "split_decoder.h"
#include "split_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <queue>
#include <string>
#include <vector>

namespace {

using ulvex::segments::SplitProgress;

// When the last of the segments would end on `cores` workers taking them in order.
double scheduled(const std::vector<double>& segments, int cores) {
    std::priority_queue<double, std::vector<double>, std::greater<>> free;
    for (int i = 0; i < cores; ++i) free.push(0.0);
    double end = 0.0;
    for (const double seconds : segments) {
        const double start = free.top();
        free.pop();
        free.push(start + seconds);
        end = std::max(end, start + seconds);
    }
    return end;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s encode|decode SOURCE TARGET THREADS [SEGMENT_SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string target = argv[3];
    const int threads = std::atoi(argv[4]);
    const ulvex::segments::SegmentPolicy policy{argc > 5 ? std::atof(argv[5]) : 30.0};
    const std::string folder = std::filesystem::absolute(target).parent_path();
    SplitProgress progress;
    std::vector<double> segments;
    const auto started = std::chrono::steady_clock::now();
    if (mode == "encode") {
        ulvex::segments::SplitEncodeJob job;
        job.wavPath = argv[2];
        job.settings.bitrate = 128;
        job.outputFd = ::open(target.c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
        job.scratchFolder = folder;
        job.policy = policy;
        job.threads = threads;
        segments = ulvex::segments::encodeSplit(job, progress).segmentSeconds;
        ::close(job.outputFd);
    } else {
        const ulvex::segments::SplitDecodeJob job{argv[2], target, 0, 0, 1.0f, policy, threads};
        const ulvex::segments::SplitDecodeResult result = ulvex::segments::decodeSplit(job, progress);
        if (result.status != 0) std::fprintf(stderr, "decoding failed: %d\n", result.status);
        segments = result.segmentSeconds;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double sum = 0.0;
    for (const double seconds : segments) sum += seconds;
    // What is not the segments' own time (reading the source's length, joining) stays serial.
    const double serial = std::max(0.0, wall - scheduled(segments, threads));
    std::printf("%.2f %.2f %zu %.2f %.2f\n", wall, sum, segments.size(), scheduled(segments, 8) + serial,
                scheduled(segments, 1) + serial);
    return 0;
}
