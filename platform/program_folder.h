#pragma once

#include <string>

namespace ulvex {

// The folder that holds the running executable, without a trailing '/'.
std::string programFolder();

}  // namespace ulvex
