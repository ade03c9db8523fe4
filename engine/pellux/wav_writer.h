#pragma once

#include "tag_text.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace pellux {

// A 16-bit PCM WAV with the canonical 44-byte RIFF header. The header is written first with zero
// sizes and completed by finish(), so that a file cut short by a cancel is still valid. Tags go into
// a LIST chunk of type INFO after the data, so that the samples stay where the header says.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or replaces the file; false when it cannot be created.
    bool create(const std::string& path, long rate, int channels);
    bool isOpen() const { return file_ != nullptr; }
    // False when the data cannot be written (disk full, or the WAV's 4 GiB limit reached).
    bool write(const int16_t* samples, size_t count);
    // Appends the tags (none: no LIST chunk), fills in the sizes and closes the file; false when that
    // fails.
    bool finish(const ulvex::tags::TagMap& tags = {});

private:
    bool writeHeader();
    void appendInfo(const ulvex::tags::TagMap& tags);

    std::FILE* file_ = nullptr;
    long rate_ = 0;
    int channels_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t infoBytes_ = 0;  // the LIST chunk after the data
};

}  // namespace pellux
