#pragma once

#include <string>

namespace ulvex::store {

class Database;

enum class StoreFile { Unavailable, Existing, Created };

// Makes sure the store's folder exists (created with mode 0700, missing parents included) and the
// store file exists (created empty with mode 0600, which SQLite takes as an empty database).
StoreFile prepareStoreFile(const std::string& path);

// The database holds tables that are not ours, or our tables with other columns. An empty one is ours.
bool isForeignStore(Database& db);

// Renames a store file that is not a database, or not one of ours, to "<path>.damaged-<date>-<time>" (its journal
// files go along), so that a fresh store can take its place. When another program has already
// replaced it, or it turns out to be sound after all, nothing is moved.
void moveDamagedStoreAside(const std::string& path);

}  // namespace ulvex::store
