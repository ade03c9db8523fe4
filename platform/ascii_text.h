#pragma once

#include <string>

namespace ulvex {

// ASCII letters to lower case and nothing else: command names, options and file extensions compare
// the same in every locale (std::tolower follows the user's).
inline std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace ulvex
