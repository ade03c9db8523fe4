#include "wav_writer.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>

namespace pellux {

static_assert(std::endian::native == std::endian::little, "WAV data is written as the machine holds it");

namespace {

constexpr uint64_t kHeaderBytes = 44;
// RIFF sizes are 32-bit, counted from byte 8: the data may not grow past what the header can state.
constexpr uint64_t kMaxRiffBytes = 0xFFFFFFFFull;
constexpr uint64_t kMaxDataBytes = kMaxRiffBytes - (kHeaderBytes - 8);
constexpr size_t kBufferBytes = 1 << 16;

void put16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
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

bool WavWriter::create(const std::string& path, long rate, int channels) {
    file_ = std::fopen(path.c_str(), "wbe");
    if (!file_) return false;
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
    rate_ = rate;
    channels_ = channels;
    dataBytes_ = 0;
    infoBytes_ = 0;
    return writeHeader();
}

bool WavWriter::write(const int16_t* samples, size_t count) {
    const uint64_t bytes = count * sizeof(int16_t);
    if (dataBytes_ + bytes > kMaxDataBytes) return false;
    dataBytes_ += bytes;
    return std::fwrite(samples, sizeof(int16_t), count, file_) == count;
}

bool WavWriter::finish(const ulvex::tags::TagMap& tags) {
    if (!file_) return true;
    bool ok = std::fflush(file_) == 0;
    if (ok && !tags.empty()) appendInfo(tags);
    ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 && writeHeader();
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

void WavWriter::appendInfo(const ulvex::tags::TagMap& tags) {
    // Tags never cost the audio: a chunk that does not fit the RIFF sizes or cannot be written
    // (disk full) is left out, and the file ends with the data again.
    const std::string chunk = infoChunk(tags);
    if (kHeaderBytes - 8 + dataBytes_ + chunk.size() > kMaxRiffBytes) return;
    const int fd = fileno(file_);
    const auto end = static_cast<off_t>(kHeaderBytes + dataBytes_);
    if (pwrite(fd, chunk.data(), chunk.size(), end) == static_cast<ssize_t>(chunk.size())) {
        infoBytes_ = chunk.size();
        return;
    }
    // Should the piece written stay, it lies past the RIFF size, where readers do not look.
    [[maybe_unused]] const int cut = ftruncate(fd, end);
}

bool WavWriter::writeHeader() {
    const auto blockAlign = static_cast<uint32_t>(channels_) * sizeof(int16_t);
    std::array<unsigned char, 44> header{};
    std::memcpy(&header[0], "RIFF", 4);
    put32(&header[4], static_cast<uint32_t>(kHeaderBytes - 8 + dataBytes_ + infoBytes_));
    std::memcpy(&header[8], "WAVEfmt ", 8);
    put32(&header[16], 16);
    put16(&header[20], 1);  // PCM
    put16(&header[22], static_cast<uint32_t>(channels_));
    put32(&header[24], static_cast<uint32_t>(rate_));
    put32(&header[28], static_cast<uint32_t>(rate_) * blockAlign);
    put16(&header[32], blockAlign);
    put16(&header[34], 16);
    std::memcpy(&header[36], "data", 4);
    put32(&header[40], static_cast<uint32_t>(dataBytes_));
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size();
}

}  // namespace pellux
