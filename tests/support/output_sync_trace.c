/* Preloaded (LD_PRELOAD) into a program under test: records, in the order the program makes them,
 * the calls that bring an output to disk and name it, one line each in the file ULVEX_SYNC_TRACE:
 * "datasync INODE PATH" and "sync INODE PATH" (fdatasync, fsync; PATH as /proc/self/fd shows the
 * descriptor), "link INODE NAME" and "rename INODE NAME" (the new name), each with the size of
 * standard output at that moment after the inode, so that a test can place the lines the program
 * printed. The inode ties a sync of an unnamed file to the name it gets. "writeback INODE BYTES"
 * (sync_file_range) gives the bytes the file held then.
 * ULVEX_FAIL_SYNC_IN names a folder: syncs of regular files in it fail with EIO, as on a failing
 * disk, and change nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int (*realFdatasync)(int);
static int (*realFsync)(int);
static int (*realLinkat)(int, const char*, int, const char*, int);
static int (*realLink)(const char*, const char*);
static int (*realRename)(const char*, const char*);
static int (*realRenameat)(int, const char*, int, const char*);
static int (*realRenameat2)(int, const char*, int, const char*, unsigned);
static int (*realSyncFileRange)(int, off_t, off_t, unsigned);
static pthread_mutex_t traceLock = PTHREAD_MUTEX_INITIALIZER;

__attribute__((constructor)) static void findRealCalls(void) {
    /* POSIX's way to take a function from dlsym. */
    *(void**)&realFdatasync = dlsym(RTLD_NEXT, "fdatasync");
    *(void**)&realFsync = dlsym(RTLD_NEXT, "fsync");
    *(void**)&realLinkat = dlsym(RTLD_NEXT, "linkat");
    *(void**)&realLink = dlsym(RTLD_NEXT, "link");
    *(void**)&realRename = dlsym(RTLD_NEXT, "rename");
    *(void**)&realRenameat = dlsym(RTLD_NEXT, "renameat");
    *(void**)&realRenameat2 = dlsym(RTLD_NEXT, "renameat2");
    *(void**)&realSyncFileRange = dlsym(RTLD_NEXT, "sync_file_range");
}

static void record(const char* what, unsigned long long inode, const char* text, size_t length) {
    const char* path = getenv("ULVEX_SYNC_TRACE");
    if (!path) return;
    pthread_mutex_lock(&traceLock);
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat out;
        const long long printed = fstat(STDOUT_FILENO, &out) == 0 ? (long long)out.st_size : -1;
        char line[PATH_MAX + 100];
        const int size = snprintf(line, sizeof line, "%s %llu %lld %.*s\n", what, inode, printed, (int)length, text);
        if (size > 0 && write(fd, line, (size_t)size < sizeof line ? (size_t)size : sizeof line - 1) < 0) {
            /* A trace that cannot be written shows as missing lines in the test. */
        }
        close(fd);
    }
    pthread_mutex_unlock(&traceLock);
}

static void recordName(const char* what, int folder, const char* name) {
    struct stat status;
    const unsigned long long inode = fstatat(folder, name, &status, 0) == 0 ? (unsigned long long)status.st_ino : 0;
    record(what, inode, name, strlen(name));
}

static void descriptorPath(int fd, char* target, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    target[length > 0 ? length : 0] = '\0';
}

static int syncFails(int fd, const char* path) {
    const char* folder = getenv("ULVEX_FAIL_SYNC_IN");
    struct stat status;
    if (!folder || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    const size_t length = strlen(folder);
    return strncmp(path, folder, length) == 0 && path[length] == '/';
}

static int traced(const char* what, int fd, int (*real)(int)) {
    char path[PATH_MAX];
    descriptorPath(fd, path, sizeof path);
    struct stat status;
    record(what, fstat(fd, &status) == 0 ? (unsigned long long)status.st_ino : 0, path, strlen(path));
    if (syncFails(fd, path)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    return traced("datasync", fd, realFdatasync);
}

int fsync(int fd) {
    return traced("sync", fd, realFsync);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    const int result = realLinkat(fromFolder, from, toFolder, to, flags);
    if (result == 0) recordName("link", toFolder, to);
    return result;
}

int link(const char* from, const char* to) {
    const int result = realLink(from, to);
    if (result == 0) recordName("link", AT_FDCWD, to);
    return result;
}

int rename(const char* from, const char* to) {
    const int result = realRename(from, to);
    if (result == 0) recordName("rename", AT_FDCWD, to);
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    const int result = realRenameat(fromFolder, from, toFolder, to);
    if (result == 0) recordName("rename", toFolder, to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    const int result = realRenameat2(fromFolder, from, toFolder, to, flags);
    if (result == 0) recordName("rename", toFolder, to);
    return result;
}

int sync_file_range(int fd, off_t offset, off_t count, unsigned flags) {
    struct stat status;
    if (fstat(fd, &status) == 0) {
        char bytes[32];
        const int length = snprintf(bytes, sizeof bytes, "%lld", (long long)status.st_size);
        record("writeback", (unsigned long long)status.st_ino, bytes, (size_t)length);
    }
    return realSyncFileRange(fd, offset, count, flags);
}
