/*
 * Adds to and removes from the list of source paths, with 1-based positions and a fixed maximum
 * size.
 */
#include "file_list.h"

namespace ulvex {

bool FileList::Add(const std::string& path) {
    if (full()) return false;
    entries_.push_back(path);
    return true;
}

bool FileList::Remove(int32_t position) {
    // Position 1 is entries_[0]; 0, negative numbers and anything past Count() change nothing.
    if (position < 1 || position > Count()) return false;
    entries_.erase(entries_.begin() + (position - 1));
    return true;
}

}  // namespace ulvex
