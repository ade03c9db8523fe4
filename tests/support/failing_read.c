/* Preloaded (LD_PRELOAD) into a program under test: reads of one file fail with EIO in a bad stretch
 * of 4 KiB (a few sectors) from a byte offset on, as on a failing disk. ULVEX_FAIL_READ_PATH names the file (as
 * /proc/self/fd shows it), ULVEX_FAIL_READ_AT the offset; every other read passes through. With
 * ULVEX_HOLD_READ_UNTIL naming a file, nothing fails: the read that crosses the offset waits while
 * that file exists, as on a stalled disk, so that a test can hold a reader still. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failingFile(int fd, off_t* failAt) {
    const char* path = getenv("ULVEX_FAIL_READ_PATH");
    const char* at = getenv("ULVEX_FAIL_READ_AT");
    if (!path || !at) return 0;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return 0;
    target[length] = '\0';
    if (strcmp(target, path) != 0) return 0;
    *failAt = (off_t)strtoll(at, NULL, 10);
    return 1;
}

enum { kBadBytes = 4096 };

/* True when reads are held rather than failed; waits here until the hold is released. */
static int heldUntilReleased(off_t offset, size_t count, off_t at) {
    const char* until = getenv("ULVEX_HOLD_READ_UNTIL");
    if (!until) return 0;
    /* Only the read that crosses the offset: a look at the file's end (for a tag) passes. */
    if (offset <= at && at < offset + (off_t)count)
        while (access(until, F_OK) == 0) usleep(1000);
    return 1;
}

/* The part of [offset, offset + count) before the bad stretch; -1 with EIO when it starts inside. */
static ssize_t allowed(off_t offset, size_t count, off_t failAt) {
    if (offset >= failAt + kBadBytes) return (ssize_t)count;
    if (offset >= failAt) {
        errno = EIO;
        return -1;
    }
    return (ssize_t)((size_t)(failAt - offset) < count ? (size_t)(failAt - offset) : count);
}

static ssize_t (*realRead)(int, void*, size_t);
static ssize_t (*realPread)(int, void*, size_t, off_t);

__attribute__((constructor)) static void findRealCalls(void) {
    /* POSIX's way to take a function from dlsym. */
    *(void**)&realRead = dlsym(RTLD_NEXT, "read");
    *(void**)&realPread = dlsym(RTLD_NEXT, "pread");
}

ssize_t read(int fd, void* buffer, size_t count) {
    off_t failAt = 0;
    if (failingFile(fd, &failAt)) {
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        if (heldUntilReleased(offset, count, failAt)) return realRead(fd, buffer, count);
        const ssize_t room = offset < 0 ? (ssize_t)count : allowed(offset, count, failAt);
        if (room < 0) return room;
        count = (size_t)room;
    }
    return realRead(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    off_t failAt = 0;
    if (failingFile(fd, &failAt) && !heldUntilReleased(offset, count, failAt)) {
        const ssize_t room = allowed(offset, count, failAt);
        if (room < 0) return room;
        count = (size_t)room;
    }
    return realPread(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return pread(fd, buffer, count, offset);
}
