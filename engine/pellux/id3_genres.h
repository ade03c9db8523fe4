#pragma once

#include <string>
#include <string_view>

namespace pellux {

// The name of an ID3v1 genre number; null outside 0..191.
const char* genreName(int number);

// The genre an ID3v2 TCON value names: a bare number ("17") or ID3v2.3 references ("(17)",
// "(4)Eurodisco", "(RX)") become names; any other text stays as it is.
std::string genreText(std::string_view value);

}  // namespace pellux
