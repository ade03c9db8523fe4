/*
 * Builds the product's store path and, under it, the Settings key that holds the values.
 */
#pragma once

#include <string>

namespace ulvex {

inline const std::string productKeyName = "Zorvik-UlvexConversion";
inline const std::string productKeyPath = "HKEY_LOCAL_MACHINE\\Software\\" + productKeyName;
inline const std::string settingsKeyPath = productKeyPath + "\\Settings";

}  // namespace ulvex
