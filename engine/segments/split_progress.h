#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ulvex::segments {

// How a thread joins segments that are running.
class HelperEntry {
public:
    virtual ~HelperEntry() = default;
    // Whether segments are left that no thread has started.
    virtual bool wanted() const = 0;
    // Starts one more thread on them; false when none is left or the system gives no thread.
    virtual bool add() = 0;
};

// Shared by the segments of one item: the caller reads how far they have got together, may stop
// them all, and may add a thread to them while they run.
struct SplitProgress {
    std::atomic<int64_t> samplesDone{0};  // of the source's samples per channel
    std::atomic<bool> cancelled{false};

    // Whether one more thread would find a segment to start now; never before, between or after the
    // runs of the segments.
    bool helperWanted() {
        const std::lock_guard lock(entryMutex_);
        return entry_ && entry_->wanted();
    }
    // Starts one more thread on the segments not yet started; false when it did not.
    bool addHelper() {
        const std::lock_guard lock(entryMutex_);
        return entry_ && entry_->add();
    }
    // For the run of the segments: set while it runs, nullptr before it ends.
    void setHelperEntry(HelperEntry* entry) {
        const std::lock_guard lock(entryMutex_);
        entry_ = entry;
    }

private:
    std::mutex entryMutex_;
    HelperEntry* entry_ = nullptr;
};

}  // namespace ulvex::segments
