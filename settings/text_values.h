#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ulvex {

// Values as they travel as text, between the program and the movie and into the store.

// "True"/"False" in any letter case.
std::optional<bool> parseStoredBoolean(const std::string& text);
// A plain decimal number within the 16-bit signed range.
std::optional<int16_t> parseStoredInteger(const std::string& text);

// From the movie: "true"/"false" in any case, or a number (0 is false).
std::optional<bool> parseMovieBoolean(const std::string& text);
// From the movie: a decimal number; a fraction rounds to the nearest whole number, halves to even;
// the result must lie within the 16-bit signed range.
std::optional<int16_t> parseMovieInteger(const std::string& text);

// "True" or "False".
std::string booleanText(bool value);

}  // namespace ulvex
