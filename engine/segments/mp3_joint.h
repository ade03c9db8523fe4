#pragma once

#include "encoded_segment.h"

#include <cstdint>
#include <vector>

namespace ulvex::segments {

// The main data bytes that frame k of segment takes from before its own slot (main_data_begin of
// them), in stream order.
std::vector<unsigned char> borrowedBytes(const EncodedSegment& segment, int64_t k);

// Frame k's own main data: the bytes its granules fill, from where main_data_begin points.
std::vector<unsigned char> mainDataOf(const EncodedSegment& segment, int64_t k);

}  // namespace ulvex::segments
