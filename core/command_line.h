#pragma once

#include "text_array.h"

#include <string>
#include <vector>

namespace ulvex {

// Splits one argument text into names (positions 1..n): blanks and tabs separate outside double
// quotes, every quote ends the name being collected, quotes never appear in a name.
TextArray splitCommandLine(const std::string& argumentText);

// What the converter was asked to do by its arguments.
enum class ProgramRequest { run, help, version };

struct ProgramArguments {
    ProgramRequest request = ProgramRequest::run;
    // The file arguments as given, in order, empty ones skipped.
    std::vector<std::string> files;
};

// Reads argv[1..]: "--help" and "--version" before a "--" are requests, "--" ends the options,
// everything else is a file, whatever it looks like ("-reverse" and "--style=x.mp3" included).
ProgramArguments readProgramArguments(int argc, const char* const* argv);

// The command-line file array (positions 1..n) from file arguments, relative paths made absolute
// against workingFolder.
TextArray commandLineFiles(const std::vector<std::string>& names, const std::string& workingFolder);

// The command-line file array from arguments the system has already split: argv[1..] in order,
// empty ones skipped, relative paths made absolute against the working folder.
TextArray commandLineFiles(int argc, const char* const* argv);

// The file types the converter reads, as the open-file dialog offers them.
bool convertibleByExtension(const std::string& path);

}  // namespace ulvex
