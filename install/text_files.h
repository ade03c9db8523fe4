#pragma once

#include <optional>
#include <string>

namespace ulvex {

// The whole file, or std::nullopt when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);
// What writeTextFileReplacing did: the file is in place, or it is not and `problem` tells the user why.
struct FileWrite {
    std::string problem;  // "Could not write PATH: reason"; empty once written
    bool written() const { return problem.empty(); }
};

// Writes a temporary file beside `path` and renames it over `path`, so that a reader never sees
// half a file; creates the missing folders.
FileWrite writeTextFileReplacing(const std::string& path, const std::string& text, unsigned mode);

}  // namespace ulvex
