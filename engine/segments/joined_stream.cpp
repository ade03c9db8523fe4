/*
 * Joins segments' frames into one MP3 stream. Positions live in one joined main-data space:
 * `slotsEnd_` ends the frames' main-data areas, `dataEnd_` ends the last frame's data. `append`
 * repairs each joint through `enlargeLast` or `relay` until a frame's borrowing fits, then `copy`
 * takes frames unchanged. `push` holds the last 32 frames so that joints can still write into
 * them, and `release` moves older ones into `out_`, counting CRC and seek positions. `writeOut`
 * writes blocks from `offset_` on, and `finish` releases the rest and sums the stream up.
 */
#include "joined_stream.h"

#include "audio_file.h"
#include "conversion_error.h"
#include "mp3_joint.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ulvex::segments {

namespace {

// Serves both as the read block in `copy` and as the threshold for writing `out_`.
constexpr size_t kBlockBytes = 1 << 16;
// Enough frames for the largest reservoir (511 bytes) at the smallest frames.
constexpr size_t kHeldFrames = 32;

// main_data_begin: 9 bits in MPEG-1, 8 in MPEG-2 and 2.5, at the start of the side information.
void setMainDataBegin(std::vector<unsigned char>& bytes, const Mp3Frame& frame) {
    // 1152 samples marks the 9-bit case: the top 8 bits go into byte 4, the lowest into the top
    // bit of byte 5. For 301: byte 4 gets 150, and byte 5's top bit is 1.
    if (frame.samples == 1152) {
        bytes[4] = static_cast<unsigned char>(frame.mainDataBegin >> 1);
        bytes[5] = static_cast<unsigned char>((bytes[5] & 0x7F) | ((frame.mainDataBegin & 1) << 7));
    } else {
        bytes[4] = static_cast<unsigned char>(frame.mainDataBegin);
    }
}

// Rounds bits up to bytes: 1001 bits give 126.
int64_t dataBytes(const Mp3Frame& frame) {
    return (int64_t{frame.mainDataBits} + 7) / 8;
}

}  // namespace

JoinedStream::JoinedStream(int fd, uint64_t offset, int64_t totalFrames)
    : fd_(fd), offset_(offset), totalFrames_(totalFrames) {}

bool JoinedStream::append(const EncodedSegment& segment, int64_t from, int64_t to) {
    int64_t k = from;
    // The stream's first segment has no joint and is copied as it is.
    if (released_ + static_cast<int64_t>(held_.size()) > 0) {
        for (; k < to; ++k) {
            const int64_t borrowed = segment.frame(k).mainDataBegin;
            // With `slotsEnd_` 1000, `dataEnd_` 950 and 80 borrowed, the room is 50, so the last
            // frame is asked for 30 more.
            if (borrowed > slotsEnd_ - dataEnd_) enlargeLast(borrowed - (slotsEnd_ - dataEnd_));
            // Once the borrowed bytes fit, this frame and the rest of the segment keep their
            // references and are copied unchanged.
            if (borrowed <= slotsEnd_ - dataEnd_) {
                putMainData(slotsEnd_ - borrowed, borrowedBytes(segment, k));
                break;
            }
            // Otherwise this frame's data moves right behind the previous frame's data, and the
            // next frame is tried.
            if (!relay(segment, k)) return false;
        }
    }
    copy(segment, k, to);
    return true;
}

// Raises the bitrate index step by step until the slot grows by at least `missing`. It keeps the
// highest index that parsed, and it changes nothing when no larger frame results.
void JoinedStream::enlargeLast(int64_t missing) {
    Held& last = held_.back();
    std::vector<unsigned char>& bytes = last.bytes;
    const unsigned char bitrateIndex = bytes[2] >> 4;
    Mp3Frame larger;
    for (unsigned char index = bitrateIndex + 1; index < 15; ++index) {
        std::vector<unsigned char> header(bytes.begin(), bytes.begin() + last.frame.sideBytes);
        header[2] = static_cast<unsigned char>((header[2] & 0x0F) | (index << 4));
        if (!parseMp3Frame(header.data(), header.size(), larger)) return;
        bytes[2] = header[2];
        if (static_cast<int64_t>(larger.bytes) - static_cast<int64_t>(last.frame.bytes) >= missing) break;
    }
    if (larger.bytes <= last.frame.bytes) return;
    // The last held frame's area ends at `slotsEnd_`, so the added zero bytes extend the room
    // there.
    slotsEnd_ += larger.bytes - last.frame.bytes;
    bytes.resize(larger.bytes, 0);
    last.frame.bytes = larger.bytes;
}

bool JoinedStream::relay(const EncodedSegment& segment, int64_t k) {
    Mp3Frame frame = segment.frame(k);
    const std::vector<unsigned char> data = mainDataOf(segment, k);
    const int64_t slotStart = slotsEnd_;
    // A protected frame's CRC covers main_data_begin; LAME writes none unless asked.
    if (dataEnd_ > slotStart || dataEnd_ + static_cast<int64_t>(data.size()) > slotStart + frame.mainDataBytes())
        return false;
    std::vector<unsigned char> bytes(frame.bytes, 0);
    segment.data.read(segment.offset(k), bytes.data(), frame.sideBytes);
    if ((bytes[1] & 1) == 0) return false;
    frame.mainDataBegin = static_cast<uint16_t>(slotStart - dataEnd_);
    setMainDataBegin(bytes, frame);
    // Data is put after `push`, because `putMainData` accepts only areas of held frames.
    const int64_t at = dataEnd_;
    push(std::move(bytes), frame);
    putMainData(at, data);
    dataEnd_ = at + static_cast<int64_t>(data.size());
    return true;
}

void JoinedStream::copy(const EncodedSegment& segment, int64_t from, int64_t to) {
    std::vector<unsigned char> block;
    uint64_t blockStart = 0;
    for (int64_t j = from; j < to; ++j) {
        const uint64_t at = segment.offset(j);
        const Mp3Frame& frame = segment.frame(j);
        // A frame's bytes must lie wholly in the block; otherwise a new block is read from it,
        // capped at the file's remaining bytes.
        if (block.empty() || at < blockStart || at + frame.bytes > blockStart + block.size()) {
            block.resize(static_cast<size_t>(std::min<uint64_t>(kBlockBytes, segment.data.size() - at)));
            segment.data.read(at, block.data(), block.size());
            blockStart = at;
        }
        const unsigned char* bytes = block.data() + (at - blockStart);
        const int64_t slotStart = slotsEnd_;
        push(std::vector<unsigned char>(bytes, bytes + frame.bytes), frame);
        // Data starts `mainDataBegin` bytes before the frame's slot: slot 2000, begin 100 and 1001
        // bits end it at 2026.
        dataEnd_ = slotStart - frame.mainDataBegin + dataBytes(frame);
    }
}

void JoinedStream::push(std::vector<unsigned char> bytes, const Mp3Frame& frame) {
    held_.push_back({std::move(bytes), frame, slotsEnd_});
    slotsEnd_ += frame.mainDataBytes();
    // A frame past the 32 held can no longer receive borrowed bytes, so the oldest goes out.
    if (held_.size() > kHeldFrames) {
        release(held_.front());
        held_.pop_front();
    }
}

void JoinedStream::putMainData(int64_t at, const std::vector<unsigned char>& bytes) {
    const int64_t end = at + static_cast<int64_t>(bytes.size());
    if (bytes.empty()) return;
    // Data reaching a released frame or past the last slot cannot be placed.
    if (held_.empty() || at < held_.front().slotStart || end > slotsEnd_)
        throw AudioError(kAudioEncoderFailed, "A joint between segments reaches beyond the frames it may change.");
    // Data spanning several areas is split, each piece landing behind that frame's side
    // information.
    for (Held& held : held_) {
        const int64_t areaStart = held.slotStart;
        const int64_t areaEnd = areaStart + held.frame.mainDataBytes();
        const int64_t first = std::max(at, areaStart);
        const int64_t last = std::min(end, areaEnd);
        if (first < last)
            std::memcpy(held.bytes.data() + held.frame.sideBytes + (first - areaStart), bytes.data() + (first - at),
                        static_cast<size_t>(last - first));
    }
}

void JoinedStream::release(const Held& held) {
    // The seek table's entry i points at the frame i percent of the way through.
    for (size_t i = 0; i < tocBytes_.size(); ++i)
        if (static_cast<int64_t>(i) * totalFrames_ / 100 == released_) tocBytes_[i] = audioBytes_;
    crc_ = crc16(held.bytes.data(), held.bytes.size(), crc_);
    out_.insert(out_.end(), held.bytes.begin(), held.bytes.end());
    audioBytes_ += held.bytes.size();
    ++released_;
    if (out_.size() >= kBlockBytes) writeOut();
}

void JoinedStream::writeOut() {
    size_t done = 0;
    while (done < out_.size()) {
        // Retries on EINTR and continues short writes, and advances `offset_` so that the next
        // block follows.
        const ssize_t wrote = ::pwrite(fd_, out_.data() + done, out_.size() - done, static_cast<off_t>(offset_ + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
            throw AudioError(kAudioWriteFailed, std::string("Cannot write the MP3 file: ") + std::strerror(errno));
        done += static_cast<size_t>(wrote);
    }
    offset_ += done;
    out_.clear();
}

StreamSummary JoinedStream::finish(uint32_t infoFrameBytes) {
    for (const Held& held : held_) release(held);
    held_.clear();
    writeOut();
    StreamSummary summary;
    summary.frames = static_cast<uint32_t>(released_);
    summary.bytes = static_cast<uint32_t>(audioBytes_ + infoFrameBytes);
    summary.musicCrc = crc_;
    // Positions scale to 256 of the audio bytes: 5000 of 20000 gives 64; a stream without audio
    // gives zeros.
    for (size_t i = 0; i < tocBytes_.size(); ++i)
        summary.toc[i] =
            static_cast<uint8_t>(std::min<uint64_t>(255, audioBytes_ > 0 ? tocBytes_[i] * 256 / audioBytes_ : 0));
    return summary;
}

}  // namespace ulvex::segments
