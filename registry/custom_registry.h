#pragma once

#include "dialogs.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ulvex {

namespace store {
struct KeyName;
class RegistryStore;
}  // namespace store

// The registry module: keys and values addressed by textual key paths such as
// "HKEY_LOCAL_MACHINE\Software\Zorvik-UlvexConversion\Settings", kept in a per-user SQLite store.
// It never throws: trouble is reported through results ("Error", the default text, or "" for nothing).
class CustomRegistry {
public:
    // programTitle captions the "Incorrect Format:" message ("Ulvex Converter" or "install").
    CustomRegistry(Dialogs& dialogs, std::string programTitle, std::string storePath = defaultStorePath());

    // $XDG_CONFIG_HOME/ulvex/registry.db, or $HOME/.config/ulvex/registry.db.
    static std::string defaultStorePath();

    // The predefined root handle (0x80000000 ...) for one of the seven root names, or 0.
    static uint32_t getRootKey(const std::string& rootName);
    // Splits keyPath into root and subkey path; shows "Incorrect Format:" for a malformed path.
    void parseKeyPath(std::string& keyPath, uint32_t& root);

    // install's form: "Error" when the key or value cannot be read.
    std::string getValue(const std::string& keyPath, const std::string& valueName);
    // The converter's form: defaultText when the key or value cannot be read.
    std::string getValue(const std::string& keyPath, const std::string& valueName, const std::string& defaultText);
    void setValue(const std::string& keyPath, const std::string& valueName, const std::string& text);
    void createKey(const std::string& keyPath);
    void deleteKey(const std::string& keyPath);
    // "" when the key can be opened, "Error" when it cannot.
    std::string deleteValue(const std::string& keyPath, const std::string& valueName);

    // The texts of those of the values that can be read, in one transaction of the store.
    std::map<std::string, std::string> getValues(const std::string& keyPath, const std::vector<std::string>& names);
    // Writes the values in one transaction, all or none, to an existing key. Nothing when written,
    // else the reason.
    std::optional<std::string> setValues(const std::string& keyPath,
                                         const std::vector<std::pair<std::string, std::string>>& values);

    // From now on the calls together wait at most `total` for another program that holds the store,
    // then fail as they do with an unreadable store; none: each call waits the store's usual time.
    void limitBusyWait(std::optional<std::chrono::milliseconds> total);

    const std::string& storePath() const { return storePath_; }

private:
    // The parsed path; nothing when it names no root (after the message for a malformed one).
    std::optional<store::KeyName> keyName(const std::string& keyPath);
    std::string readValue(const std::string& keyPath, const std::string& valueName, const std::string& failureText);
    // The store, with what is left of the wait allowed.
    store::RegistryStore openStore() const;

    Dialogs& dialogs_;
    std::string programTitle_;
    std::string storePath_;
    std::optional<std::chrono::steady_clock::time_point> busyDeadline_;
};

}  // namespace ulvex
