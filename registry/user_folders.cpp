/*
 * Finds the user's home folder and configuration folder from the environment, falling back to the
 * account entry and then to "/".
 */
#include "user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ulvex {

namespace {

// An unset variable and an empty one both give "", so callers treat them alike.
std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string homeFolder() {
    std::string home = environmentText("HOME");
    if (!home.empty()) return home;
    // Reached only when HOME is unset or empty.
    if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr)
        return account->pw_dir;
    return "/";
}

std::string configFolder() {
    // Relative paths in XDG variables are to be ignored.
    std::string config = environmentText("XDG_CONFIG_HOME");
    // A value not starting with '/' falls back to "<home>/.config".
    if (!config.empty() && config.front() == '/') return config;
    return homeFolder() + "/.config";
}

}  // namespace ulvex
