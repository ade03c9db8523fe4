/*
 * Finds the running executable's folder through the /proc/self/exe link, or "." when it cannot be
 * read.
 */
#include "program_folder.h"

#include <filesystem>
#include <system_error>

namespace ulvex {

std::string programFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return exe.parent_path().string();
}

}  // namespace ulvex
