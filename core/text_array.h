#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ulvex {

// An array of texts with explicit bounds, as the list procedures hand them around:
// the command-line array runs 1..n, the dialog's 0..m.
struct TextArray {
    int32_t lowerBound = 0;
    std::vector<std::string> elements;

    bool empty() const { return elements.empty(); }
    int64_t upperBound() const { return int64_t{lowerBound} + static_cast<int64_t>(elements.size()) - 1; }
    const std::string& at(int64_t position) const { return elements.at(static_cast<size_t>(position - lowerBound)); }
};

// The upper bound as a 16-bit integer; 0 when there are no elements or the bound does not fit.
int16_t safeUBound(const TextArray& array);

}  // namespace ulvex
