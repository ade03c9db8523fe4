#pragma once

#include "scratch_environment.h"

#include <filesystem>
#include <string>

namespace ulvex::testing {

// A temporary HOME with its own XDG folders for one test, so that nothing reaches the real user's
// store or file-manager settings. The variables are restored afterwards.
class ScratchDesktop {
public:
    ScratchDesktop() {
        std::filesystem::create_directories(home());
        environment_.set("HOME", home());
        environment_.set("XDG_CONFIG_HOME", configHome());
        environment_.set("XDG_DATA_HOME", dataHome());
        environment_.set("XDG_CONFIG_DIRS", configDirs());
    }

    std::filesystem::path root() const { return environment_.root(); }
    std::string home() const { return (root() / "home").string(); }
    std::string configHome() const { return home() + "/.config"; }
    std::string dataHome() const { return home() + "/.local/share"; }
    // Stands for /etc/xdg: where the system's default Thunar actions are looked for.
    std::string configDirs() const { return (root() / "etc-xdg").string(); }
    std::string storePath() const { return configHome() + "/ulvex/registry.db"; }

private:
    ScratchEnvironment environment_{"ulvex-install"};
};

}  // namespace ulvex::testing
