#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ulvex {

// The ordered list of source paths, 1-based, as the batch reads it.
class FileList {
public:
    static constexpr int16_t kMaxEntries = 32767;

    int16_t Count() const { return static_cast<int16_t>(entries_.size()); }
    // Text of the entry at a 1-based position.
    const std::string& Text(int32_t position) const { return entries_.at(static_cast<size_t>(position - 1)); }
    bool full() const { return entries_.size() >= static_cast<size_t>(kMaxEntries); }
    // Appends at the end; false when the list is full.
    bool Add(const std::string& path);
    // Removes a 1-based position; false when the list has no such position.
    bool Remove(int32_t position);
    void Clear() { entries_.clear(); }
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

}  // namespace ulvex
