#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ulvex::testing {

// A temporary HOME and XDG_CONFIG_HOME for one test, so that nothing reaches the real user's store.
class ScratchHome {
public:
    ScratchHome() : oldHome_(get("HOME")), oldConfig_(get("XDG_CONFIG_HOME")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ulvex-registry-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directory(home());
        setenv("HOME", home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    }
    ~ScratchHome() {
        restore("HOME", oldHome_);
        restore("XDG_CONFIG_HOME", oldConfig_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    std::filesystem::path root() const { return root_; }
    std::string home() const { return (root_ / "home").string(); }
    // Not made here: the store makes it on its first write.
    std::string configHome() const { return (root_ / "config").string(); }
    std::string storePath() const { return configHome() + "/ulvex/registry.db"; }

private:
    static std::optional<std::string> get(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> oldHome_;
    std::optional<std::string> oldConfig_;
    std::filesystem::path root_;
};

}  // namespace ulvex::testing
