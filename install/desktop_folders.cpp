/*
 * Fills DesktopFolders from the XDG variables, using the standard defaults when a variable is
 * unset, empty or not an absolute path.
 */
#include "desktop_folders.h"

#include "user_folders.h"

#include <cstdlib>
#include <sstream>

namespace ulvex {

namespace {

// Relative paths in these variables are invalid and ignored, as the XDG rules say.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // For example "share" gives "", and the caller then uses its default.
    return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

DesktopFolders DesktopFolders::ofUser() {
    DesktopFolders folders;
    folders.dataHome = absoluteVariable("XDG_DATA_HOME");
    if (folders.dataHome.empty()) folders.dataHome = homeFolder() + "/.local/share";
    folders.configHome = configFolder();
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::istringstream list(dirs != nullptr ? dirs : "");
    // Each colon-separated entry is kept only when absolute: "::/opt/xdg:rel" keeps only /opt/xdg.
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty() && dir[0] == '/') folders.configDirs.push_back(dir);
    if (folders.configDirs.empty()) folders.configDirs.push_back("/etc/xdg");
    return folders;
}

}  // namespace ulvex
