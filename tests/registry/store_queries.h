#pragma once

#include "sqlite_database.h"

#include <string>
#include <vector>

namespace ulvex::testing {

// Looks into a store file directly, as any SQLite tool would.
inline std::vector<std::string> storeColumn(const std::string& storePath, const char* sql) {
    store::Database db(storePath, store::Database::Mode::ExistingOnly);
    store::Statement query(db, sql);
    std::vector<std::string> texts;
    while (query.step()) texts.push_back(query.textColumn(0));
    return texts;
}

inline std::string integrityCheck(const std::string& storePath) {
    const auto result = storeColumn(storePath, "PRAGMA integrity_check");
    return result.size() == 1 ? result.front() : "several problems";
}

}  // namespace ulvex::testing
