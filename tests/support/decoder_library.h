#pragma once

#include <string>

namespace ulvex::testing {

// The decoder library the tests load. The converter finds it beside itself in the program folder;
// the tests are built into a folder of their own, so they name that one.
inline const std::string pelluxLibrary = ULVEX_PELLUX_LIBRARY;

}  // namespace ulvex::testing
