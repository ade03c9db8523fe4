/*
 * Finds the LIST chunks of a RIFF/WAVE file whose fields overrun them and, when there are any,
 * opens the file through libsndfile's virtual I/O instead of by path. The callbacks reach the
 * guard through libsndfile's user pointer. They read the file with pread at the guard's own
 * position and overwrite the four id bytes of each such chunk with JUNK as they pass. Because
 * reads use the guard's descriptor, release may run only after the sndfile handle is closed. A
 * file with no damaged chunk goes straight to sf_open.
 */
#include "damaged_list_guard.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace ulvex {

namespace {

// A file with more chunks than this is not walked further; libsndfile judges the rest.
constexpr int kMaxChunks = 4096;
// No terminating zero; readInto indexes it by the offset within the chunk id, 0 to 3.
constexpr char kJunk[4] = {'J', 'U', 'N', 'K'};

bool readAt(int fd, int64_t at, void* into, size_t count) {
    return ::pread(fd, into, count, at) == static_cast<ssize_t>(count);
}

uint32_t littleEndian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// The fields of a LIST chunk's body [start, end) each fit inside it.
bool fieldsFit(int fd, int64_t start, int64_t end) {
    int64_t at = start + 4;  // behind the list type ("INFO", "adtl", ...)
    // Each step skips an 8-byte header, the field and a pad byte for odd sizes: a 5-byte field at
    // 16 puts the next at 30.
    for (int n = 0; n < kMaxChunks && at + 8 <= end; ++n) {
        unsigned char header[8];
        // A header that cannot be read counts as damage.
        if (!readAt(fd, at, header, sizeof header)) return false;
        const int64_t fieldSize = littleEndian(header + 4);
        // The size is widened to 64 bits, so 0xFFFFFFFF cannot wrap the sum.
        if (at + 8 + fieldSize > end) return false;
        at += 8 + fieldSize + (fieldSize & 1);
    }
    return true;
}

DamagedListGuard& guardOf(void* user) {
    return *static_cast<DamagedListGuard*>(user);
}

sf_count_t fileLength(void* user) {
    return guardOf(user).size;
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
    DamagedListGuard& guard = guardOf(user);
    const int64_t base = whence == SEEK_CUR ? guard.position : whence == SEEK_END ? guard.size : 0;
    if (base + offset < 0) return -1;
    guard.position = base + offset;
    return guard.position;
}

sf_count_t readInto(void* into, sf_count_t count, void* user) {
    DamagedListGuard& guard = guardOf(user);
    // Copies the overlap of each renamed id [chunk, chunk+4) with the bytes just read: reading 4
    // bytes at 10 with a chunk at 12 replaces buffer bytes 2 and 3 with 'J' and 'U'.
    const ssize_t got = ::pread(guard.fd, into, static_cast<size_t>(count), guard.position);
    // A failed or empty read returns 0 and leaves the position unchanged.
    if (got <= 0) return 0;
    for (const int64_t chunk : guard.renamed) {
        const int64_t from = std::max<int64_t>(chunk, guard.position);
        const int64_t to = std::min<int64_t>(chunk + 4, guard.position + got);
        for (int64_t at = from; at < to; ++at) static_cast<char*>(into)[at - guard.position] = kJunk[at - chunk];
    }
    guard.position += got;
    return got;
}

sf_count_t writeNothing(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t tellPosition(void* user) {
    return guardOf(user).position;
}

}  // namespace

DamagedListGuard::~DamagedListGuard() {
    release();
}

std::vector<int64_t> DamagedListGuard::damagedListChunks(int fd, int64_t size) {
    std::vector<int64_t> damaged;
    unsigned char header[12];
    if (!readAt(fd, 0, header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return damaged;
    int64_t at = 12;
    // A walk that reaches the end of the file, or a chunk running past it, ends the walk.
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n) {
        if (!readAt(fd, at, header, 8)) break;
        const int64_t chunkSize = littleEndian(header + 4);
        const int64_t end = at + 8 + chunkSize;
        // The body is cut at the end of the file, so a truncated LIST is judged only on the bytes
        // present.
        if (std::memcmp(header, "LIST", 4) == 0 && !fieldsFit(fd, at + 8, std::min(end, size))) damaged.push_back(at);
        if (end > size) break;
        at = end + (chunkSize & 1);
    }
    return damaged;
}

sf_private_tag* DamagedListGuard::open(const std::string& path, SF_INFO& info) {
    release();
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // A failed open, failed stat or file that is not regular leaves renamed empty, which sends the
    // file to plain sf_open.
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        size = status.st_size;
        renamed = damagedListChunks(fd, size);
    }
    if (renamed.empty()) {
        release();
        return sf_open(path.c_str(), SFM_READ, &info);
    }
    position = 0;
    // The table is shared by every guard; this is passed as the user pointer, so the guard must
    // outlive the handle.
    static SF_VIRTUAL_IO io{fileLength, seekTo, readInto, writeNothing, tellPosition};
    return sf_open_virtual(&io, SFM_READ, &info, this);
}

void DamagedListGuard::release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    size = position = 0;
    renamed.clear();
}

}  // namespace ulvex
