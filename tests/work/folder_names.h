#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace ulvex::work {

// The names in a folder, hidden ones included: what a user would find there.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

}  // namespace ulvex::work
