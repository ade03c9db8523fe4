#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulvex::segments {

// A nameless file that holds one segment's output until it is joined, so that memory holds blocks
// and never a whole segment. Gone when closed, also after a crash.
class ScratchFile {
public:
    // In folder (the output's, so the bytes stay on its file system); throws AudioError.
    explicit ScratchFile(const std::string& folder);
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void append(const unsigned char* bytes, size_t count);
    // Writes what append still holds; call before reading.
    void flush();
    void read(uint64_t offset, unsigned char* bytes, size_t count) const;
    uint64_t size() const { return size_; }

private:
    [[noreturn]] void fail(const char* what) const;

    int fd_ = -1;
    uint64_t size_ = 0;
    std::vector<unsigned char> pending_;
};

}  // namespace ulvex::segments
