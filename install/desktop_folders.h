#pragma once

#include <string>
#include <vector>

namespace ulvex {

// The per-user folders the file managers read their menu entries from (XDG base directories).
struct DesktopFolders {
    std::string dataHome;                 // $XDG_DATA_HOME, or ~/.local/share
    std::string configHome;               // $XDG_CONFIG_HOME, or ~/.config
    std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS, or /etc/xdg: the system's defaults

    static DesktopFolders ofUser();
};

}  // namespace ulvex
