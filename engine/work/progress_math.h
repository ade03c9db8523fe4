#pragma once

#include <cstdint>
#include <string>

namespace ulvex {

// Plain decimal text with at most 15 significant digits and no trailing zeros: 50, 66.6666666666667.
std::string decimalText(double value);

// The decoder's finished fraction as a whole percentage, 0 to 100; halves go to the even neighbour.
int16_t percentFromDone(float done);

// The share of the whole batch that is done, 0 to 100, while item `currentIndex` (1-based) of `count`
// stands at `percent`. A list that lost items during the batch still counts the item being converted.
double overallPercent(int32_t currentIndex, int32_t count, int16_t percent);

// elements * 100 / full as a whole percentage, halves to even; 100 when nothing was announced.
int16_t percentOfElements(int64_t elements, int64_t full);

}  // namespace ulvex
