/*
 * Narrows a text array's upper bound to 16 bits, giving 0 when it is empty or out of range.
 */
#include "text_array.h"

#include <limits>

namespace ulvex {

int16_t safeUBound(const TextArray& array) {
    if (array.empty()) return 0;
    const int64_t bound = array.upperBound();
    if (bound > std::numeric_limits<int16_t>::max() || bound < std::numeric_limits<int16_t>::min()) return 0;
    return static_cast<int16_t>(bound);
}

}  // namespace ulvex
