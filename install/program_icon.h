#pragma once

#include <string>

namespace ulvex {

// The converter's icon in the program folder; its theme name where that file is missing.
std::string programIconPath(const std::string& programFolder);

}  // namespace ulvex
