#pragma once

#include "text_array.h"

#include <string>

namespace ulvex {

// Splits one argument text into names (positions 1..n): blanks and tabs separate outside double
// quotes, every quote ends the name being collected, quotes never appear in a name.
TextArray splitCommandLine(const std::string& argumentText);

// The command-line file array from arguments the system has already split: argv[1..] in order,
// empty ones skipped, relative paths made absolute against the working folder.
TextArray commandLineFiles(int argc, const char* const* argv);

}  // namespace ulvex
