#pragma once

#include <string>

namespace ulvex {

// $HOME, or the home folder of the account when HOME is unset or empty.
std::string homeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, otherwise the home folder + "/.config".
std::string configFolder();

}  // namespace ulvex
