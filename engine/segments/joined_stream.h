#pragma once

#include "encoded_segment.h"
#include "info_tag.h"
#include "mp3_frame.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace ulvex::segments {

// The joined frames, written into the output from an offset on in blocks. The last frames are held
// back: a joint may still put main data into them.
//
// A joint lets no frame refer to another encoder's bits. The first frame of a segment borrowed
// main_data_begin bytes from its own encoder's frames before it, which the joined stream does not
// hold: those bytes are put into the room the frames before left unused behind their own data.
// Where that room is too small, the frame before the joint is given a higher bitrate, whose larger
// slot adds the missing room right behind its data. Where even the highest bitrate is too small,
// the frame's main data is laid right behind the previous frame's (a smaller main_data_begin), and
// so on frame by frame until a frame's data lies where its encoder put it again; from there on the
// segment's bytes are taken as they are.
class JoinedStream {
public:
    JoinedStream(int fd, uint64_t offset, int64_t totalFrames);

    // Frames [from, to) of the stream's grid, taken from segment and joined to the frames so far.
    // False when the segment's main data cannot be laid out behind them.
    bool append(const EncodedSegment& segment, int64_t from, int64_t to);
    // Writes what is held; the summary's padding is left to the caller.
    StreamSummary finish(uint32_t infoFrameBytes);

private:
    struct Held {
        std::vector<unsigned char> bytes;
        Mp3Frame frame;
        int64_t slotStart;  // where its main data area begins in the joined main data
    };
    void push(std::vector<unsigned char> bytes, const Mp3Frame& frame);
    void putMainData(int64_t at, const std::vector<unsigned char>& bytes);
    void enlargeLast(int64_t missing);
    bool relay(const EncodedSegment& segment, int64_t k);
    void copy(const EncodedSegment& segment, int64_t from, int64_t to);
    void release(const Held& held);
    void writeOut();

    int fd_;
    uint64_t offset_;
    int64_t totalFrames_;
    int64_t slotsEnd_ = 0;  // the end of the main data areas so far
    int64_t dataEnd_ = 0;   // the end of the last frame's main data
    int64_t released_ = 0;
    uint64_t audioBytes_ = 0;
    uint16_t crc_ = 0;
    std::array<uint64_t, 100> tocBytes_{};
    std::deque<Held> held_;
    std::vector<unsigned char> out_;
};

}  // namespace ulvex::segments
