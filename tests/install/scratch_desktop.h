#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ulvex::testing {

// A temporary HOME with its own XDG folders for one test, so that nothing reaches the real user's
// store or file-manager settings. The variables are restored afterwards.
class ScratchDesktop {
public:
    ScratchDesktop() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ulvex-install-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(home());
        for (const auto& [name, value] : variables()) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
            setenv(name, value.c_str(), 1);
        }
    }
    ~ScratchDesktop() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchDesktop(const ScratchDesktop&) = delete;
    ScratchDesktop& operator=(const ScratchDesktop&) = delete;

    std::filesystem::path root() const { return root_; }
    std::string home() const { return (root_ / "home").string(); }
    std::string configHome() const { return home() + "/.config"; }
    std::string dataHome() const { return home() + "/.local/share"; }
    // Stands for /etc/xdg: where the system's default Thunar actions are looked for.
    std::string configDirs() const { return (root_ / "etc-xdg").string(); }
    std::string storePath() const { return configHome() + "/ulvex/registry.db"; }

private:
    std::vector<std::pair<const char*, std::string>> variables() const {
        return {{"HOME", home()},
                {"XDG_CONFIG_HOME", configHome()},
                {"XDG_DATA_HOME", dataHome()},
                {"XDG_CONFIG_DIRS", configDirs()}};
    }

    std::filesystem::path root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace ulvex::testing
