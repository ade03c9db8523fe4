/*
 * Turns values to and from text, with strict parses for the store and looser decimal parses for
 * the movie. Both kinds of parse end in the same 16-bit range check.
 */
#include "text_values.h"

#include "ascii_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ulvex {

namespace {

std::optional<double> parseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes no leading plus sign, so one is skipped here. chars_format::fixed
    // refuses an exponent such as 1e3, and isfinite refuses inf and nan.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int16_t> toInt16(double value) {
    // The range is checked on the double before the cast, because casting an out-of-range double
    // to int16_t is undefined; 32768, for example, gives no value.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return static_cast<int16_t>(value);
}

}  // namespace

std::optional<bool> parseStoredBoolean(const std::string& text) {
    if (asciiLower(text) == "true") return true;
    if (asciiLower(text) == "false") return false;
    return std::nullopt;
}

std::optional<int16_t> parseStoredInteger(const std::string& text) {
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // The integer from_chars takes no plus sign, no spaces and no fraction, so "+5", " 5" and
    // "5.0" all fail.
    if (text.empty() || error != std::errc() || end != last) return std::nullopt;
    return toInt16(value);
}

std::optional<bool> parseMovieBoolean(const std::string& text) {
    if (const auto word = parseStoredBoolean(text)) return word;
    if (const auto number = parseDecimal(text)) return *number != 0.0;
    return std::nullopt;
}

std::optional<int16_t> parseMovieInteger(const std::string& text) {
    const auto number = parseDecimal(text);
    if (!number) return std::nullopt;
    // For example, 32767.5 rounds to 32768 and falls outside the range, while -32768.4 rounds to
    // -32768.
    return toInt16(std::nearbyint(*number));  // the default rounding mode rounds halves to even
}

std::string booleanText(bool value) {
    return value ? "True" : "False";
}

}  // namespace ulvex
