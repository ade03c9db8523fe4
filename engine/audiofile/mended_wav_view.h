#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sf_private_tag;
struct SF_INFO;

namespace ulvex {

// A WAV file as libsndfile should see it, mended where libsndfile would go wrong:
// - libsndfile 1.2.0 spins forever on a LIST chunk whose fields run past its end (a field size of
//   0xFFFFFFFF, say): such a chunk is named JUNK, which libsndfile skips, so the audio converts and
//   the damaged text fields are dropped;
// - a recorder that crashed leaves a data size of 0 or too small: when the data chunk is the last
//   chunk, its size (and the RIFF size) is made to reach the end of the file, as sox and ffmpeg read it.
// Unmended files are opened by libsndfile directly. Either way a failed read is remembered, so that
// a read error is told from the end of the file.
class MendedWavView {
public:
    MendedWavView() = default;
    ~MendedWavView();
    MendedWavView(const MendedWavView&) = delete;
    MendedWavView& operator=(const MendedWavView&) = delete;

    // sf_open, or sf_open_virtual over the mended view when the file needs mending.
    sf_private_tag* open(const std::string& path, SF_INFO& info);
    // After the file opened here has been closed.
    void release();

    // The 4-byte replacements at file offsets that the view needs; none for a sound file.
    using Patch = std::pair<int64_t, std::array<unsigned char, 4>>;
    static std::vector<Patch> patchesFor(int fd, int64_t size);

    // errno of a failed read through the view; 0 while none has failed.
    int readError() const { return readError_; }

    // The view, read by libsndfile through its virtual I/O.
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    std::vector<Patch> patches;
    int readError_ = 0;
};

}  // namespace ulvex
