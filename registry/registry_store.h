#pragma once

#include <optional>
#include <string>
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
// the failure result. A write that finds the file is not a database moves it aside and writes to
// a fresh store.
class RegistryStore {
public:
    explicit RegistryStore(std::string path) : path_(std::move(path)) {}

    // The value's data; nothing when the key or the value does not exist or cannot be read.
    std::optional<std::string> readValue(const KeyName& key, const std::string& valueName) const;
    // False when the key does not exist; nothing is written then.
    bool writeValue(const KeyName& key, const std::string& valueName, const std::string& data) const;
    // Creates every missing level; false when that fails.
    bool createKey(const KeyName& key) const;
    // Deletes a key without subkeys together with its values; a root or a key with subkeys is kept.
    bool deleteKey(const KeyName& key) const;
    // False when the key does not exist; true otherwise, whether or not the value existed.
    bool deleteValue(const KeyName& key, const std::string& valueName) const;

private:
    std::string path_;
};

}  // namespace ulvex::store
