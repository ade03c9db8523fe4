/*
 * Returns the icon file in the program folder when present, otherwise the theme name; a failed
 * check counts as missing.
 */
#include "program_icon.h"

#include <filesystem>
#include <system_error>

namespace ulvex {

std::string programIconPath(const std::string& programFolder) {
    const std::string file = programFolder + "/ulvex-converter.png";
    std::error_code error;
    return std::filesystem::exists(file, error) ? file : "ulvex-converter";
}

}  // namespace ulvex
