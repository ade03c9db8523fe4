/*
 * Path helpers on '/'-separated text. They work on the string alone, except fileExists, which asks
 * stat and accepts only regular files. Name splitting looks only at the last component, so dots in
 * folder names never count.
 */
#include "file_system.h"

#include <sys/stat.h>

namespace ulvex::fs {

namespace {

std::string::size_type lastSeparator(const std::string& path) {
    return path.rfind('/');
}

std::string lastComponent(const std::string& path) {
    const auto slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string parentFolderName(const std::string& path) {
    const auto slash = lastSeparator(path);
    if (slash == std::string::npos) return "";
    // "/a.mp3" gives "/", and "dir/a.mp3" gives "dir".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const std::string name = lastComponent(path);
    // Only the last dot splits the name: "a.b.mp2" keeps "a.b", and ".wav" gives an empty base.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionName(const std::string& path) {
    const std::string name = lastComponent(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

}  // namespace ulvex::fs
