#include "wav_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace pellux {

static_assert(std::endian::native == std::endian::little, "WAV data is written as the machine holds it");

namespace {

constexpr uint64_t kHeaderBytes = 44;
// The JUNK chunk that keeps room for ds64: 64-bit RIFF size, data size and sample count, and an
// empty table.
constexpr uint64_t kDs64Bytes = 28;
constexpr uint64_t kReservedBytes = 8 + kDs64Bytes;
// RIFF sizes are 32-bit, counted from byte 8: the data may not grow past what the header can state.
constexpr uint64_t kMaxRiffBytes = 0xFFFFFFFFull;
// Large writes: the page cache's cost per call, not per byte, is what a 4 KiB stdio buffer pays.
constexpr size_t kBufferBytes = 1 << 18;

void put16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

void put64(unsigned char* at, uint64_t value) {
    put32(at, static_cast<uint32_t>(value));
    put32(at + 4, static_cast<uint32_t>(value >> 32));
}

void append32(std::string& out, uint32_t value) {
    unsigned char bytes[4];
    put32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// LIST/INFO: one sub-chunk per field, its text ending in a NUL and padded to an even size.
std::string infoChunk(const ulvex::tags::TagMap& tags) {
    std::string body = "INFO";
    for (const auto& [id, text] : tags) {
        body += id;
        append32(body, static_cast<uint32_t>(text.size() + 1));
        body += text;
        body.append(text.size() % 2 == 0 ? 2 : 1, '\0');
    }
    std::string chunk = "LIST";
    append32(chunk, static_cast<uint32_t>(body.size()));
    return chunk + body;
}

}  // namespace

WavWriter::~WavWriter() {
    finish();
}

bool WavWriter::create(const std::string& path, long rate, int channels, bool roomFor64BitSizes) {
    file_ = std::fopen(path.c_str(), "wbe");
    if (!file_) return false;
    // glibc takes a size only with a buffer of ours.
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    rate_ = rate;
    channels_ = channels;
    roomFor64Bit_ = roomFor64BitSizes;
    tooLong_ = false;
    outOfSpace_ = false;
    dataBytes_ = 0;
    dataEnd_ = 0;
    infoBytes_ = 0;
    return writeHeader();
}

bool WavWriter::flushHeader() {
    return std::fflush(file_) == 0;
}

uint64_t WavWriter::headerBytes() const {
    return kHeaderBytes + (roomFor64Bit_ ? kReservedBytes : 0);
}

uint64_t WavWriter::maxDataBytes() const {
    return roomFor64Bit_ ? UINT64_MAX / 2 : kMaxRiffBytes - (headerBytes() - 8);
}

bool WavWriter::write(const int16_t* samples, size_t count) {
    const uint64_t bytes = count * sizeof(int16_t);
    if (dataBytes_ + bytes > maxDataBytes()) {
        tooLong_ = true;
        return false;
    }
    dataBytes_ += bytes;
    return noteFailure(std::fwrite(samples, sizeof(int16_t), count, file_) == count);
}

bool WavWriter::noteFailure(bool ok) {
    if (!ok && (errno == ENOSPC || errno == EDQUOT)) outOfSpace_ = true;
    return ok;
}

bool WavWriter::writeAt(uint64_t dataOffset, const int16_t* samples, size_t count) {
    const uint64_t bytes = count * sizeof(int16_t);
    if (dataOffset + bytes > maxDataBytes()) {
        tooLong_ = true;
        return false;
    }
    const int fd = fileno(file_);
    for (uint64_t done = 0; done < bytes;) {
        const ssize_t wrote = pwrite(fd, reinterpret_cast<const unsigned char*>(samples) + done, bytes - done,
                                     static_cast<off_t>(headerBytes() + dataOffset + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return noteFailure(false);
        done += static_cast<uint64_t>(wrote);
    }
    for (uint64_t end = dataEnd_;
         end < dataOffset + bytes && !dataEnd_.compare_exchange_weak(end, dataOffset + bytes);) {
    }
    return true;
}

bool WavWriter::finish(const ulvex::tags::TagMap& tags) {
    if (!file_) return true;
    dataBytes_ = std::max<uint64_t>(dataBytes_, dataEnd_);
    bool ok = noteFailure(std::fflush(file_) == 0);
    if (ok && !tags.empty()) appendInfo(tags);
    ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 && writeHeader();
    ok = noteFailure(std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok;
}

void WavWriter::appendInfo(const ulvex::tags::TagMap& tags) {
    // Tags never cost the audio: a chunk that does not fit the RIFF sizes or cannot be written
    // (disk full) is left out, and the file ends with the data again.
    const std::string chunk = infoChunk(tags);
    if (!roomFor64Bit_ && headerBytes() - 8 + dataBytes_ + chunk.size() > kMaxRiffBytes) return;
    const int fd = fileno(file_);
    const auto end = static_cast<off_t>(headerBytes() + dataBytes_);
    if (pwrite(fd, chunk.data(), chunk.size(), end) == static_cast<ssize_t>(chunk.size())) {
        infoBytes_ = chunk.size();
        return;
    }
    // Should the piece written stay, it lies past the RIFF size, where readers do not look.
    [[maybe_unused]] const int cut = ftruncate(fd, end);
}

bool WavWriter::writeHeader() {
    const auto blockAlign = static_cast<uint32_t>(channels_) * sizeof(int16_t);
    const uint64_t riffBytes = headerBytes() - 8 + dataBytes_ + infoBytes_;
    const bool rf64 = riffBytes > kMaxRiffBytes || dataBytes_ > kMaxRiffBytes;
    std::array<unsigned char, kHeaderBytes + kReservedBytes> header{};
    std::memcpy(&header[0], rf64 ? "RF64" : "RIFF", 4);
    put32(&header[4], rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(riffBytes));
    std::memcpy(&header[8], "WAVE", 4);
    unsigned char* at = &header[12];
    if (roomFor64Bit_) {
        std::memcpy(at, rf64 ? "ds64" : "JUNK", 4);
        put32(at + 4, kDs64Bytes);
        if (rf64) {
            put64(at + 8, riffBytes);
            put64(at + 16, dataBytes_);
            put64(at + 24, dataBytes_ / blockAlign);  // sample frames; the table stays empty
        }
        at += kReservedBytes;
    }
    std::memcpy(at, "fmt ", 4);
    put32(at + 4, 16);
    put16(at + 8, 1);  // PCM
    put16(at + 10, static_cast<uint32_t>(channels_));
    put32(at + 12, static_cast<uint32_t>(rate_));
    put32(at + 16, static_cast<uint32_t>(rate_) * blockAlign);
    put16(at + 20, blockAlign);
    put16(at + 22, 16);
    std::memcpy(at + 24, "data", 4);
    put32(at + 28, rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(dataBytes_));
    const size_t size = headerBytes();
    return noteFailure(std::fwrite(header.data(), 1, size, file_) == size);
}

}  // namespace pellux
