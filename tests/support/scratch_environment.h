#pragma once

#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ulvex::testing {

// A fresh folder in the temporary directory for one test, and environment variables pointed into
// it; afterwards the variables get their old values back and the folder goes.
class ScratchEnvironment {
public:
    explicit ScratchEnvironment(const std::string& prefix) : folder_(prefix), root_(folder_.path()) {}
    ~ScratchEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }

private:
    TempDir folder_;
    std::filesystem::path root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace ulvex::testing
