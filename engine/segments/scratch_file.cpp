/*
 * Keeps bytes in a nameless file in a given folder. Appended bytes are buffered in memory and
 * written out once the buffer holds 64 KiB, or when flush() is called. size_ counts only bytes
 * already written, and read() reaches only those.
 */
#include "scratch_file.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "lame_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ulvex::segments {

namespace {

constexpr size_t kBlockBytes = 1 << 16;

// O_TMPFILE, or a name removed at once where the file system refuses it.
int openNameless(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // The named fallback is tried only for errors that mean O_TMPFILE is not supported; any other
    // failure returns -1 as it is.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = folder + "/.ulvex-segment-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once: the descriptor keeps the file alive, and closing it frees the space.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& folder) : fd_(openNameless(folder)) {
    if (fd_ < 0)
        throw AudioError(kAudioTargetUnwritable,
                         "Cannot make a scratch file in " + folder + ": " + std::strerror(errno));
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left holding -1, so its destructor closes nothing.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), pending_(std::move(other.pending_)) {}

// The swap hands this object's old descriptor to other, whose destructor closes it.
ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(size_, other.size_);
    std::swap(pending_, other.pending_);
    return *this;
}

void ScratchFile::append(const unsigned char* bytes, size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    if (pending_.size() >= kBlockBytes) flush();
}

void ScratchFile::flush() {
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t wrote =
            ::pwrite(fd_, pending_.data() + done, pending_.size() - done, static_cast<off_t>(size_ + done));
        // A write cut short by a signal is retried.
        if (wrote < 0 && errno == EINTR) continue;
        // Lack of room is told apart, as for the MP3 itself.
        if (wrote <= 0) throw mp3WriteFailure(errno, "a scratch file of the MP3");
        done += static_cast<size_t>(wrote);
    }
    // If a write throws, pending_ and size_ stay as they were.
    size_ += done;
    pending_.clear();
}

void ScratchFile::read(uint64_t offset, unsigned char* bytes, size_t count) const {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // A zero return means end of file: the range reaches past what has been flushed.
        if (got <= 0) fail("read");
        done += static_cast<size_t>(got);
    }
}

void ScratchFile::fail(const char* what) const {
    throw AudioError(kAudioWriteFailed, std::string("Cannot ") + what + " a scratch file: " + std::strerror(errno));
}

}  // namespace ulvex::segments
