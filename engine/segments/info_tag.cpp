/*
 * Fills in a LAME info frame so that it describes a whole joined stream. `completeInfoFrame`
 * parses the frame header and finds the "Xing" or "Info" tag at the side-information offset. It
 * walks the optional fields that the tag's flag word announces, overwriting the frame count, byte
 * count and seek table. It then rewrites padding, music length and music CRC in LAME's part. The
 * tag CRC is written last, computed by `crc16` over every byte before it.
 */
#include "info_tag.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "mp3_frame.h"

#include <array>
#include <cstring>

namespace ulvex::segments {

namespace {

// Bits of the flag word after "Xing"/"Info": each set bit means its field follows, in this order:
// frame count (4 bytes), byte count (4), seek table (100), quality (4).
constexpr uint32_t kFramesFlag = 1;
constexpr uint32_t kBytesFlag = 2;
constexpr uint32_t kTocFlag = 4;
constexpr uint32_t kQualityFlag = 8;
// Offsets inside LAME's own part, which follows the Xing/Info fields.
constexpr size_t kPaddingField = 21;
constexpr size_t kMusicLengthField = 28;
constexpr size_t kMusicCrcField = 32;
constexpr size_t kTagCrcField = 34;

uint32_t readBigEndian(const unsigned char* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// Writes the low `bytes` bytes of value, most significant first: 0x1234 with bytes 2 gives 0x12,
// 0x34; higher bits are dropped.
void putBigEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<unsigned char>(value & 0xFF);
}

[[noreturn]] void notLames() {
    throw AudioError(kAudioEncoderFailed, "LAME wrote no info frame that can describe the joined stream.");
}

}  // namespace

// Continuing from `crc` lets callers chain calls over pieces, as the joined stream does frame by
// frame.
uint16_t crc16(const unsigned char* bytes, size_t count, uint16_t crc) {
    // Eight bytes a step from eight tables (slicing by eight): the whole stream passes through here.
    static constexpr auto kTables = [] {
        std::array<std::array<uint16_t, 256>, 8> tables{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned value = byte;
            for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xA001 : value >> 1;
            tables[0][byte] = static_cast<uint16_t>(value);
        }
        // Table k gives a byte's effect followed by k zero bytes, so each of eight bytes in a step
        // needs one lookup.
        for (unsigned byte = 0; byte < 256; ++byte)
            for (size_t k = 1; k < tables.size(); ++k)
                tables[k][byte] =
                    static_cast<uint16_t>((tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFF]);
        return tables;
    }();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Only the first two bytes mix with the 16-bit running CRC; the other six are looked up
        // directly.
        const unsigned low = (crc ^ bytes[i]) & 0xFF;
        const unsigned high = ((crc >> 8) ^ bytes[i + 1]) & 0xFF;
        crc = static_cast<uint16_t>(kTables[7][low] ^ kTables[6][high] ^ kTables[5][bytes[i + 2]] ^
                                    kTables[4][bytes[i + 3]] ^ kTables[3][bytes[i + 4]] ^ kTables[2][bytes[i + 5]] ^
                                    kTables[1][bytes[i + 6]] ^ kTables[0][bytes[i + 7]]);
    }
    // The remaining 0 to 7 bytes go one at a time.
    for (; i < count; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kTables[0][(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

void completeInfoFrame(std::vector<unsigned char>& frame, const StreamSummary& stream) {
    Mp3Frame header;
    if (!parseMp3Frame(frame.data(), frame.size(), header) || frame.size() < header.bytes) notLames();
    size_t at = header.sideBytes;
    if (frame.size() < at + 8 || (std::memcmp(&frame[at], "Xing", 4) != 0 && std::memcmp(&frame[at], "Info", 4) != 0))
        notLames();
    // Fields are skipped or filled only as the flags say, so that `at` lands on LAME's part.
    const uint32_t flags = readBigEndian(&frame[at + 4]);
    at += 8;
    if (flags & kFramesFlag) {
        putBigEndian(&frame[at], stream.frames, 4);
        at += 4;
    }
    if (flags & kBytesFlag) {
        putBigEndian(&frame[at], stream.bytes, 4);
        at += 4;
    }
    if (flags & kTocFlag) {
        std::memcpy(&frame[at], stream.toc.data(), stream.toc.size());
        at += stream.toc.size();
    }
    // The quality field is kept as LAME wrote it.
    if (flags & kQualityFlag) at += 4;
    if (frame.size() < at + kTagCrcField + 2 || std::memcmp(&frame[at], "LAME", 4) != 0) notLames();
    unsigned char* lame = &frame[at];
    // 12 bits of encoder delay, then 12 of padding.
    lame[kPaddingField + 1] =
        static_cast<unsigned char>((lame[kPaddingField + 1] & 0xF0) | ((stream.padding >> 8) & 0x0F));
    lame[kPaddingField + 2] = static_cast<unsigned char>(stream.padding & 0xFF);
    putBigEndian(lame + kMusicLengthField, stream.bytes, 4);
    putBigEndian(lame + kMusicCrcField, stream.musicCrc, 2);
    // The tag CRC covers every byte before its own field, so it must follow all other rewrites.
    putBigEndian(lame + kTagCrcField, crc16(frame.data(), at + kTagCrcField), 2);
}

}  // namespace ulvex::segments
