#pragma once

#include "scratch_environment.h"

#include <filesystem>
#include <string>

namespace ulvex::testing {

// A temporary HOME and XDG_CONFIG_HOME for one test, so that nothing reaches the real user's store.
class ScratchHome {
public:
    ScratchHome() {
        std::filesystem::create_directory(home());
        environment_.set("HOME", home());
        environment_.set("XDG_CONFIG_HOME", configHome());
    }

    std::filesystem::path root() const { return environment_.root(); }
    std::string home() const { return (root() / "home").string(); }
    // Not made here: the store makes it on its first write.
    std::string configHome() const { return (root() / "config").string(); }
    std::string storePath() const { return configHome() + "/ulvex/registry.db"; }

private:
    ScratchEnvironment environment_{"ulvex-registry"};
};

}  // namespace ulvex::testing
