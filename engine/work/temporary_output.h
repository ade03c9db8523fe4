#pragma once

#include <string>

namespace ulvex::work {

// An output file that has no name in its target's folder until it is complete. Made unnamed
// (O_TMPFILE) where the file system allows it, so that not even a crash leaves it behind; elsewhere
// under a hidden name (".NAME.ulvex-XXXXXX") that every way out removes, a termination signal
// included (see removeHiddenOutputsNow). Writers open path(); commit() gives it the target's name.
class TemporaryOutput {
public:
    // Throws std::system_error when the target's folder takes neither kind of file.
    explicit TemporaryOutput(std::string target);
    // Discards the file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Where a writer opens the file by name: "/proc/self/fd/N", or the hidden name.
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    // True when the file system refused an unnamed file and a hidden name is in use.
    bool hidden() const { return !hiddenPath_.empty(); }

    // Starts writing what the file holds so far to disk, without waiting, once another MiB has
    // come since the last start: the sync at the end then finds little left to do, where it would
    // otherwise stall its worker while the disk takes the whole file. Cheap enough for every block.
    void startWriteBack() noexcept;
    // Brings the file's data to disk: to be called by the writer once the file is complete, before
    // commit, so that a name never points at data a power cut can lose. Throws std::system_error
    // (EIO; ENOSPC or EDQUOT that a delayed allocation reports only now).
    void syncData();

    enum class Commit { done, targetExists };
    // Names the file as the target in one atomic step, never by copying, then brings the folder's
    // new entry to disk. Without `replace` an existing target is left as it is and targetExists
    // comes back; with it the target is replaced at once (a reader sees the old file or the new
    // one) and the new file takes the old one's permission bits. Throws std::system_error on other
    // failures; a new name whose folder could not be synced is taken back, so the file is then
    // still unnamed unless it replaced a file.
    Commit commit(bool replace);
    // Drops the file now; what the destructor does.
    void discard() noexcept;

    // Removes every hidden file not yet committed or discarded. Async-signal-safe: for a SIGTERM
    // handler that ends the process. Unnamed files need nothing: the kernel drops them.
    static void removeHiddenOutputsNow() noexcept;
    // Tests only: behave as on a file system without O_TMPFILE.
    static void forceHiddenNames(bool on);

private:
    Commit name(bool replace);

    std::string target_;
    std::string path_;
    std::string hiddenPath_;
    int fd_ = -1;
    int slot_ = -1;            // in the table removeHiddenOutputsNow walks
    long long startedAt_ = 0;  // the file's allocated bytes at the last write-back start
    bool committed_ = false;
};

// Installs SIGTERM and SIGINT handlers that remove the hidden files, then end the process as the
// signal would. For programs without an event loop of their own (the command-line converter).
void removeHiddenOutputsOnTermination();

}  // namespace ulvex::work
