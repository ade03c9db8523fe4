#include "progress_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ulvex {

// to_chars, not printf: the movie reads a decimal point whatever the user's locale.
std::string decimalText(double value) {
    char text[400];
    std::string result(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr);
    if (result.find('e') == std::string::npos) return result;

    // Tiny or huge values: the same 15 digits, written out without an exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    result.assign(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::max(0, 14 - exponent)).ptr);
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.') result.pop_back();
    }
    return result;
}

int16_t percentFromDone(float done) {
    const double percent = std::nearbyint(static_cast<double>(done) * 100.0);
    if (!(percent > 0.0)) return 0;  // also a NaN from a confused library
    return static_cast<int16_t>(std::min(percent, 100.0));
}

double overallPercent(int32_t currentIndex, int32_t count, int16_t percent) {
    const int64_t items = std::max(count, currentIndex);
    if (items <= 0) return 0.0;
    // One division of exact integers: the last item at 100 gives exactly 100.
    return static_cast<double>((static_cast<int64_t>(currentIndex) - 1) * 100 + percent) / static_cast<double>(items);
}

int16_t percentOfElements(int64_t elements, int64_t full) {
    if (full <= 0) return 100;
    const double percent = std::nearbyint(static_cast<double>(elements) * 100.0 / static_cast<double>(full));
    return static_cast<int16_t>(std::clamp(percent, 0.0, 100.0));
}

}  // namespace ulvex
