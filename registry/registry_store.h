#pragma once

#include "sqlite_database.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ulvex::store {

// A key as the store addresses it: one of the seven root names and the names of the levels below
// it (none for the root itself).
struct KeyName {
    std::string root;
    std::vector<std::string> levels;
};

// The per-user registry store. Every call opens the database, does its one thing in one
// transaction and closes it again. No call throws: a store that cannot be read or written gives
// the failure result. A write that finds the file is not a database, or not one of ours (other
// tables, or our tables with other columns), moves it aside and writes to a fresh store. Every call
// waits at most busyWait for another program that holds the store.
class RegistryStore {
public:
    explicit RegistryStore(std::string path, std::chrono::milliseconds busyWait = kDefaultBusyWait)
        : path_(std::move(path)), busyWait_(busyWait) {}

    // The value's data; nothing when the key or the value does not exist or cannot be read.
    std::optional<std::string> readValue(const KeyName& key, const std::string& valueName) const;
    // The data of those of the key's values that exist, read in one transaction; none when the store
    // cannot be read.
    std::map<std::string, std::string> readValues(const KeyName& key, const std::vector<std::string>& names) const;
    // False when the key does not exist; nothing is written then.
    bool writeValue(const KeyName& key, const std::string& valueName, const std::string& data) const;
    // Several values in one transaction, all or none. Nothing when written, else the reason.
    using Values = std::vector<std::pair<std::string, std::string>>;
    std::optional<std::string> writeValues(const KeyName& key, const Values& values) const;
    // Creates every missing level; false when that fails.
    bool createKey(const KeyName& key) const;
    // Deletes a key without subkeys together with its values; a root or a key with subkeys is kept.
    bool deleteKey(const KeyName& key) const;
    // False when the key does not exist; true otherwise, whether or not the value existed.
    bool deleteValue(const KeyName& key, const std::string& valueName) const;

private:
    std::string path_;
    std::chrono::milliseconds busyWait_;
};

}  // namespace ulvex::store
