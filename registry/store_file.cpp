#include "store_file.h"

#include "sqlite_database.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

namespace ulvex::store {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Like mkdir -p; folders made here get mode 0700.
bool makeFolders(const std::string& folder) {
    if (folder.empty() || isFolder(folder)) return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
    if (mkdir(folder.c_str(), kFolderMode) != 0) return errno == EEXIST && isFolder(folder);
    // The umask may have taken bits away.
    return chmod(folder.c_str(), kFolderMode) == 0;
}

void syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const FileDescriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0) fsync(handle.get());
}

bool sameFile(int fd, const std::string& path) {
    struct stat held {};
    struct stat current {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
           held.st_ino == current.st_ino;
}

// Not a sound database, or not one of ours.
bool isUnusable(const std::string& path) {
    try {
        Database db(path, Database::Mode::ExistingOnly);
        Statement check(db, "PRAGMA quick_check");
        return !check.step() || check.textColumn(0) != "ok" || isForeignStore(db);
    } catch (const SqliteError& error) {
        return error.meansDamagedFile();
    }
}

// Our tables and their columns, in order.
const std::map<std::string, std::vector<std::string>>& ourTables() {
    static const std::map<std::string, std::vector<std::string>> tables{{"keys", {"id", "parent", "name"}},
                                                                        {"vals", {"key", "name", "data"}}};
    return tables;
}

std::string damagedName(const std::string& path, int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".damaged-" + stamp;
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name;
}

bool anyExists(const std::string& name) {
    if (exists(name)) return true;
    for (const char* suffix : kJournalSuffixes)
        if (exists(name + suffix)) return true;
    return false;
}

}  // namespace

bool isForeignStore(Database& db) {
    Statement tables(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    while (tables.step()) {
        const std::string table = tables.textColumn(0);
        const auto ours = ourTables().find(table);
        if (ours == ourTables().end()) return true;
        Statement columns(db, "SELECT name FROM pragma_table_info(?1)");
        columns.bind(1, table);
        std::vector<std::string> names;
        while (columns.step()) names.push_back(columns.textColumn(0));
        if (names != ours->second) return true;
    }
    return false;
}

StoreFile prepareStoreFile(const std::string& path) {
    if (exists(path)) return StoreFile::Existing;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return StoreFile::Unavailable;
    const FileDescriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
    if (file.get() < 0) return errno == EEXIST ? StoreFile::Existing : StoreFile::Unavailable;
    return fchmod(file.get(), kFileMode) == 0 ? StoreFile::Created : StoreFile::Unavailable;
}

void moveDamagedStoreAside(const std::string& path) {
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return;
    // Two programs may find the same damage; the lock lets only one of them move this file, and the
    // other then sees that the name holds a different file.
    if (flock(file.get(), LOCK_EX) != 0) return;
    if (!sameFile(file.get(), path) || !isUnusable(path)) return;

    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string target = damagedName(path, attempt);
        if (anyExists(target)) continue;
        // The journals first: one left behind must never be played back into the fresh store.
        for (const char* suffix : kJournalSuffixes) rename((path + suffix).c_str(), (target + suffix).c_str());
        // A fresh, empty store takes the name in the same step as the damaged file leaves it: another
        // program never finds the name missing, which it would take for a store nobody made.
        const FileDescriptor fresh(open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
        if (fresh.get() < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        if (fchmod(fresh.get(), kFileMode) == 0 &&
            renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            syncFolderOf(path);
            return;
        }
        // A file system without the exchange: the damaged file is moved, and the fresh store is
        // made under the name afterwards.
        unlink(target.c_str());
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolderOf(path);
            return;
        }
        if (errno != EEXIST) return;
    }
}

}  // namespace ulvex::store
