#include "temporary_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace ulvex::work {

namespace {

std::atomic<bool> forceHidden{false};

// The hidden files alive in this process, for a signal handler: fixed storage, no allocation.
struct HiddenSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
std::array<HiddenSlot, 64> hiddenSlots;
std::atomic<bool> slotClaim{false};

int registerHidden(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    while (slotClaim.exchange(true, std::memory_order_acquire)) {
    }
    int found = -1;
    for (size_t i = 0; i < hiddenSlots.size(); ++i) {
        if (hiddenSlots[i].used.load(std::memory_order_relaxed)) continue;
        std::memcpy(hiddenSlots[i].path, path.c_str(), path.size() + 1);
        hiddenSlots[i].used.store(true, std::memory_order_release);
        found = static_cast<int>(i);
        break;
    }
    slotClaim.store(false, std::memory_order_release);
    return found;
}

void unregisterHidden(int slot) {
    if (slot >= 0) hiddenSlots[static_cast<size_t>(slot)].used.store(false, std::memory_order_release);
}

std::string folderOf(const std::string& target) {
    const std::filesystem::path parent = std::filesystem::path(target).parent_path();
    return parent.empty() ? "." : parent.string();
}

// ".NAME.ulvex-XXXXXX" beside the target; the X's are filled by the caller.
std::string hiddenName(const std::string& target) {
    const std::filesystem::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + ".ulvex-XXXXXX")).string();
}

std::string randomHiddenName(const std::string& target) {
    static thread_local std::minstd_rand random(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = hiddenName(target);
    for (size_t i = name.size() - 6; i < name.size(); ++i) name[i] = letters[random() % (sizeof letters - 1)];
    return name;
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// The permission bits a plain new file gets: 0666 less the umask, read once before any thread runs.
const mode_t kNewFileMode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}();

}  // namespace

TemporaryOutput::TemporaryOutput(std::string target) : target_(std::move(target)) {
    const std::string folder = folderOf(target_);
    if (!forceHidden) fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        return;
    }
    // ENOENT and EACCES mean the folder itself is the trouble; the hidden name fails the same way.
    std::string name = hiddenName(target_);
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) fail("cannot create a file in", folder);
    hiddenPath_ = path_ = name;
    slot_ = registerHidden(hiddenPath_);
    ::fchmod(fd_, kNewFileMode);
}

TemporaryOutput::~TemporaryOutput() {
    discard();
}

void TemporaryOutput::discard() noexcept {
    if (!committed_ && !hiddenPath_.empty()) ::unlink(hiddenPath_.c_str());
    unregisterHidden(std::exchange(slot_, -1));
    hiddenPath_.clear();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void TemporaryOutput::startWriteBack() noexcept {
    constexpr long long kWriteBackBytes = 1 << 20;
    // Allocated bytes, not the size: writers that fill the file at offsets grow it out of order.
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return;
    const long long allocated = static_cast<long long>(info.st_blocks) * 512;
    if (allocated - startedAt_ < kWriteBackBytes) return;
    startedAt_ = allocated;
    // The writers' own descriptors reach the same file: its pages are written whoever wrote them.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void TemporaryOutput::syncData() {
    if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "no output for " + target_);
    if (::fdatasync(fd_) != 0) fail("cannot bring to disk", target_);
}

TemporaryOutput::Commit TemporaryOutput::commit(bool replace) {
    if (fd_ < 0 || committed_) throw std::system_error(EBADF, std::generic_category(), "no output for " + target_);
    if (name(replace) == Commit::targetExists) return Commit::targetExists;
    committed_ = true;
    // The name is only as durable as the folder's entry for it.
    const std::string folder = folderOf(target_);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folderFd >= 0 && ::fsync(folderFd) == 0;
    const int error = errno;
    if (folderFd >= 0) ::close(folderFd);
    if (!synced) {
        // A file that replaced another cannot give the old one back; a new name is taken back.
        if (!replace) ::unlink(target_.c_str());
        discard();
        errno = error;
        fail("cannot bring to disk the folder", folder);
    }
    discard();
    return Commit::done;
}

TemporaryOutput::Commit TemporaryOutput::name(bool replace) {
    struct stat old {};
    const bool targetThere = ::lstat(target_.c_str(), &old) == 0;
    if (targetThere && !replace) return Commit::targetExists;
    if (targetThere && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
    if (!replace) {
        if (hiddenPath_.empty()) {
            // linkat refuses an existing name: an outside file that appeared meanwhile is kept.
            if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST) return Commit::targetExists;
                fail("cannot name", target_);
            }
        } else {
            if (::renameat2(AT_FDCWD, hiddenPath_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
                if (errno == EEXIST) return Commit::targetExists;
                if (errno != EINVAL && errno != ENOSYS) fail("cannot name", target_);
                // A file system without the no-replace rename: a link fails on an existing name too.
                if (::link(hiddenPath_.c_str(), target_.c_str()) != 0) {
                    if (errno == EEXIST) return Commit::targetExists;
                    fail("cannot name", target_);
                }
                ::unlink(hiddenPath_.c_str());
            }
        }
    } else {
        std::string staging = hiddenPath_;
        if (staging.empty()) {
            // rename() replaces atomically but needs a name: a hidden one, for the moment between.
            for (int attempt = 0;; ++attempt) {
                staging = randomHiddenName(target_);
                if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
                if (errno != EEXIST || attempt == 100) fail("cannot name", staging);
            }
        }
        if (::rename(staging.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            if (hiddenPath_.empty()) ::unlink(staging.c_str());
            errno = error;
            fail("cannot replace", target_);
        }
    }
    return Commit::done;
}

void TemporaryOutput::removeHiddenOutputsNow() noexcept {
    for (HiddenSlot& slot : hiddenSlots)
        if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
}

void TemporaryOutput::forceHiddenNames(bool on) {
    forceHidden = on;
}

namespace {

extern "C" void removeAndEnd(int signal) {
    TemporaryOutput::removeHiddenOutputsNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void removeHiddenOutputsOnTermination() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace ulvex::work
