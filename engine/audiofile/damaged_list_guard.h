#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;
struct SF_INFO;

namespace ulvex {

// libsndfile 1.2.0 spins forever on a LIST chunk whose fields run past its end (a field size of
// 0xFFFFFFFF, say). Such a file is read through a view in which that chunk is named JUNK, which
// libsndfile skips: the audio converts, the damaged text fields are dropped.
class DamagedListGuard {
public:
    DamagedListGuard() = default;
    ~DamagedListGuard();
    DamagedListGuard(const DamagedListGuard&) = delete;
    DamagedListGuard& operator=(const DamagedListGuard&) = delete;

    // sf_open, or sf_open_virtual over the mended view when the file has such a chunk.
    sf_private_tag* open(const std::string& path, SF_INFO& info);
    // After the file opened here has been closed.
    void release();

    // Offsets of the LIST chunks of a RIFF/WAVE file whose fields do not fit inside them.
    static std::vector<int64_t> damagedListChunks(int fd, int64_t size);

    // The view, read by libsndfile through its virtual I/O.
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    std::vector<int64_t> renamed;
};

}  // namespace ulvex
