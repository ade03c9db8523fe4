/*
 * Rebuilds a frame's main data from a segment's stored frames. borrowedBytes walks back from the
 * frame before k and takes main data from the tail of each earlier frame. It fills its buffer from
 * the end, so the bytes come out in stream order. mainDataOf puts the frame's own slot after the
 * borrowed bytes and cuts the result to its granules' bit total.
 */
#include "mp3_joint.h"

#include <algorithm>

namespace ulvex::segments {

std::vector<unsigned char> borrowedBytes(const EncodedSegment& segment, int64_t k) {
    std::vector<unsigned char> bytes(segment.frame(k).mainDataBegin);
    size_t missing = bytes.size();
    for (int64_t j = k - 1; missing > 0 && j >= segment.firstFrame; --j) {
        const Mp3Frame& frame = segment.frame(j);
        // E.g. mainDataBegin 300 and 200 main data bytes in frame k-1: those land at offset 100,
        // and frame k-2's last 100 bytes land at 0.
        const size_t take = std::min<size_t>(missing, frame.mainDataBytes());
        missing -= take;
        segment.data.read(segment.offset(j) + frame.bytes - take, bytes.data() + missing, take);
    }
    // A segment starts with an empty reservoir: what its first frames borrow lies inside it.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(missing));
    return bytes;
}

std::vector<unsigned char> mainDataOf(const EncodedSegment& segment, int64_t k) {
    const Mp3Frame& frame = segment.frame(k);
    std::vector<unsigned char> bytes = borrowedBytes(segment, k);
    const size_t length = (frame.mainDataBits + 7) / 8;
    const size_t before = bytes.size();
    if (length > before) {
        bytes.resize(length);
        segment.data.read(segment.offset(k) + frame.sideBytes, bytes.data() + before, length - before);
    }
    // When the borrowed bytes already exceed the length, this shrinks the buffer instead.
    bytes.resize(length);
    return bytes;
}

}  // namespace ulvex::segments
