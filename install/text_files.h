#pragma once

#include <optional>
#include <string>

namespace ulvex {

// The whole file, or std::nullopt when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);
// Writes a temporary file beside `path` and renames it over `path`, so that a reader never sees
// half a file; creates the missing folders. A message for the user when that fails.
std::optional<std::string> writeTextFileReplacing(const std::string& path, const std::string& text, unsigned mode);

}  // namespace ulvex
