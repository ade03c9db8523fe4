#pragma once

#include "tag_text.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace pellux {

// A 16-bit PCM WAV with the canonical 44-byte RIFF header. The header is written first with zero
// sizes and completed by finish(), so that a file cut short by a cancel is still valid. Tags go into
// a LIST chunk of type INFO after the data, so that the samples stay where the header says.
// A WAV that may pass the 4 GiB of the RIFF sizes is made with room for 64-bit sizes: a JUNK chunk
// before "fmt ", which finish() turns into the ds64 chunk of an RF64 file when the data needs it (as
// libsndfile and ffmpeg write them); a file that stays small remains a plain WAV with a JUNK chunk.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or replaces the file; false when it cannot be created.
    bool create(const std::string& path, long rate, int channels, bool roomFor64BitSizes = false);
    bool isOpen() const { return file_ != nullptr; }
    // False when the data cannot be written (disk full), or would pass 4 GiB without room for 64-bit
    // sizes (then tooLong() is true).
    bool write(const int16_t* samples, size_t count);
    bool tooLong() const { return tooLong_; }
    // A write, flush or close failed for want of room (ENOSPC, EDQUOT).
    bool outOfSpace() const { return outOfSpace_; }
    // Puts the header on disk, before writeAt; false when that fails.
    bool flushHeader();
    // Writes samples at a byte offset into the data, from any thread, several at once at offsets
    // apart; the data then reaches the furthest of them. False when the data would pass what the
    // header can state, or the write fails.
    bool writeAt(uint64_t dataOffset, const int16_t* samples, size_t count);
    // Appends the tags (none: no LIST chunk), fills in the sizes and closes the file; false when that
    // fails.
    bool finish(const ulvex::tags::TagMap& tags = {});

private:
    bool writeHeader();
    // Passes ok on; a failure notes whether it was for want of room.
    bool noteFailure(bool ok);
    void appendInfo(const ulvex::tags::TagMap& tags);
    uint64_t headerBytes() const;
    uint64_t maxDataBytes() const;

    std::unique_ptr<char[]> buffer_;  // the stdio buffer, kept past fclose
    std::FILE* file_ = nullptr;
    long rate_ = 0;
    int channels_ = 0;
    bool roomFor64Bit_ = false;
    std::atomic<bool> tooLong_{false};
    std::atomic<bool> outOfSpace_{false};
    uint64_t dataBytes_ = 0;
    std::atomic<uint64_t> dataEnd_{0};  // the furthest writeAt
    uint64_t infoBytes_ = 0;            // the LIST chunk after the data
};

}  // namespace pellux
