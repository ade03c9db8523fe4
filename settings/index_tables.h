#pragma once

#include <cstdint>
#include <span>

namespace ulvex {

// The values the sampling-frequency and bitrate indexes stand for, in index order.
std::span<const int32_t> frequencyTable();
std::span<const int16_t> bitrateTable();

}  // namespace ulvex
