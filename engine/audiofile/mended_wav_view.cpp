/*
 * Serves libsndfile a WAV file either as it is or, when patchesFor finds chunks to mend, as a
 * read-only virtual file whose bytes are the real ones with 4-byte patches laid over them. open
 * picks sf_open or sf_open_virtual. The callbacks here turn libsndfile's user pointer back into
 * the view, so the view must stay in place with its descriptor open until libsndfile has closed
 * the file; release comes after that.
 */
#include "mended_wav_view.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ulvex {

namespace {

// A file with more chunks than this is not walked further; libsndfile judges the rest.
constexpr int kMaxChunks = 4096;
constexpr std::array<unsigned char, 4> kJunk{'J', 'U', 'N', 'K'};
constexpr int64_t kMaxChunkSize = 0xFFFFFFFF;

bool readAt(int fd, int64_t at, void* into, size_t count) {
    return ::pread(fd, into, count, at) == static_cast<ssize_t>(count);
}

uint32_t littleEndian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

std::array<unsigned char, 4> littleEndianBytes(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The fields of a LIST chunk's body [start, end) each fit inside it.
bool fieldsFit(int fd, int64_t start, int64_t end) {
    int64_t at = start + 4;  // behind the list type ("INFO", "adtl", ...)
    // Each field is an 8-byte header (id, size) and its body, padded to an even length, and a tail
    // under 8 bytes ends the walk as fitting. For example, a field size of 0xFFFFFFFF at offset 20
    // of a body ending at 100 gives 20 + 8 + 4294967295 > 100, so the chunk fails.
    for (int n = 0; n < kMaxChunks && at + 8 <= end; ++n) {
        unsigned char header[8];
        if (!readAt(fd, at, header, sizeof header)) return false;
        const int64_t fieldSize = littleEndian(header + 4);
        if (at + 8 + fieldSize > end) return false;
        at += 8 + fieldSize + (fieldSize & 1);
    }
    return true;
}

// Whether a chunk starts at `at`: a printable id and a size that stays inside the file. An ID3 tag
// stuck to the end of a WAV is no audio either.
bool chunkFollows(int fd, int64_t at, int64_t size) {
    unsigned char header[8];
    if (!readAt(fd, at, header, sizeof header)) return false;
    // An ID3 header counts as a following chunk, so a data chunk in front of it is not stretched
    // over the tag.
    if (std::memcmp(header, "ID3", 3) == 0) return true;
    for (int i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E) return false;
    return at + 8 + int64_t{littleEndian(header + 4)} <= size;
}

MendedWavView& viewOf(void* user) {
    return *static_cast<MendedWavView*>(user);
}

sf_count_t fileLength(void* user) {
    return viewOf(user).size;
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
    MendedWavView& view = viewOf(user);
    const int64_t base = whence == SEEK_CUR ? view.position : whence == SEEK_END ? view.size : 0;
    if (base + offset < 0) return -1;
    view.position = base + offset;
    return view.position;
}

sf_count_t readInto(void* into, sf_count_t count, void* user) {
    MendedWavView& view = viewOf(user);
    ssize_t got = -1;
    // Reads interrupted by a signal are retried. The first real error is kept for readError, while
    // libsndfile sees it only as zero bytes.
    do got = ::pread(view.fd, into, static_cast<size_t>(count), view.position);
    while (got < 0 && errno == EINTR);
    if (got < 0 && view.readError_ == 0) view.readError_ = errno;
    if (got <= 0) return 0;
    // Each patch is laid over the part of [position, position + got) that it covers: a 12-byte
    // read at 0 with a patch at 4 gets bytes 4 to 7 replaced.
    for (const auto& [at, bytes] : view.patches) {
        const int64_t from = std::max<int64_t>(at, view.position);
        const int64_t to = std::min<int64_t>(at + 4, view.position + got);
        for (int64_t i = from; i < to; ++i) static_cast<unsigned char*>(into)[i - view.position] = bytes[i - at];
    }
    view.position += got;
    return got;
}

sf_count_t writeNothing(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tellPosition(void* user) {
    return viewOf(user).position;
}

}  // namespace

MendedWavView::~MendedWavView() {
    release();
}

std::vector<MendedWavView::Patch> MendedWavView::patchesFor(int fd, int64_t size) {
    std::vector<Patch> patches;
    unsigned char header[12];
    if (!readAt(fd, 0, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return patches;
    int64_t at = 12;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n) {
        if (!readAt(fd, at, header, 8)) break;
        const int64_t chunkSize = littleEndian(header + 4);
        const int64_t end = at + 8 + chunkSize;
        // A LIST chunk is checked only up to the file's end. When its fields overrun, the patch at
        // the chunk's own offset renames its id to JUNK.
        if (std::memcmp(header, "LIST", 4) == 0 && !fieldsFit(fd, at + 8, std::min(end, size)))
            patches.push_back({at, kJunk});
        // A tail too short for a chunk header is padding, not audio.
        if (std::memcmp(header, "data", 4) == 0 && end + (chunkSize & 1) + 8 <= size &&
            !chunkFollows(fd, end + (chunkSize & 1), size)) {
            // The data runs to the end of the file; a size beyond 32 bits is left to libsndfile.
            const int64_t dataSize = std::min(size - at - 8, kMaxChunkSize);
            // Take a 1000-byte file with a data header at 36 that claims 0 bytes: it gets a data
            // size of 956 and a RIFF size of 992. A data chunk whose size already runs past the
            // file is not patched.
            patches.push_back({at + 4, littleEndianBytes(static_cast<uint32_t>(dataSize))});
            patches.push_back({4, littleEndianBytes(static_cast<uint32_t>(std::min(size - 8, kMaxChunkSize)))});
            break;
        }
        if (end > size) break;
        at = end + (chunkSize & 1);
    }
    return patches;
}

sf_private_tag* MendedWavView::open(const std::string& path, SF_INFO& info) {
    release();
    // Only a regular file is walked. When open or fstat fails, or the file is not regular, patches
    // stays empty and libsndfile opens the path itself and reports the error.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        size = status.st_size;
        patches = patchesFor(fd, size);
    }
    if (patches.empty()) {
        release();
        return sf_open(path.c_str(), SFM_READ, &info);
    }
    position = 0;
    static SF_VIRTUAL_IO io{fileLength, seekTo, readInto, writeNothing, tellPosition};
    return sf_open_virtual(&io, SFM_READ, &info, this);
}

void MendedWavView::release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    size = position = 0;
    patches.clear();
    readError_ = 0;
}

}  // namespace ulvex
