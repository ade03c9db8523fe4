/*
 * Emulates a registry API over a store file. Each call parses a "HKEY_...\\a\\b" path into a root
 * name and a list of levels, opens a fresh RegistryStore for that one call, and does a single
 * operation. Names are cut at their first NUL, as C strings would be. Values read back are cut the
 * same way and refused when they would not fit kReadBufferSize. A path that does not start with
 * "HKEY_" or ends in a backslash brings up a message box, and the call then does nothing.
 */
#include "custom_registry.h"

#include "registry_store.h"
#include "root_keys.h"
#include "user_folders.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ulvex {

namespace {

// getValue reads into a buffer of this many bytes; a value whose text and terminating NUL do not
// fit cannot be read.
constexpr size_t kReadBufferSize = 514;

// The text that getValue without a default, and deleteValue, return on failure.
const std::string kError = "Error";

// The reverse of getRootKey: it maps a handle back to its name in kRootKeys.
const char* rootName(uint32_t root) {
    for (const auto& [name, handle] : kRootKeys)
        if (handle == root) return name;
    return nullptr;
}

// Names reach the store as the platform's C strings did: up to the first NUL.
std::string cText(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// Splits at each backslash and keeps empty levels: "a\\b" gives {"a","b"}, "a\\\\b" gives
// {"a","","b"}, and "" gives no levels.
std::vector<std::string> splitLevels(const std::string& subkeyPath) {
    std::vector<std::string> levels;
    if (subkeyPath.empty()) return levels;
    size_t start = 0;
    for (size_t slash; (slash = subkeyPath.find('\\', start)) != std::string::npos; start = slash + 1)
        levels.push_back(subkeyPath.substr(start, slash - start));
    levels.push_back(subkeyPath.substr(start));
    return levels;
}

}  // namespace

CustomRegistry::CustomRegistry(Dialogs& dialogs, std::string programTitle, std::string storePath)
    : dialogs_(dialogs), programTitle_(std::move(programTitle)), storePath_(std::move(storePath)) {}

std::string CustomRegistry::defaultStorePath() {
    return configFolder() + "/ulvex/registry.db";
}

// An unknown name gives 0, which callers treat as an invalid path; no message is shown for it.
uint32_t CustomRegistry::getRootKey(const std::string& rootName) {
    for (const auto& [name, handle] : kRootKeys)
        if (rootName == name) return handle;
    return 0;
}

void CustomRegistry::parseKeyPath(std::string& keyPath, uint32_t& root) {
    root = 0;
    // An empty path fails the compare first, so back() is never reached on empty text.
    // "HKEY_CURRENT_USER\\Software\\" and "Software\\X" are both rejected here.
    if (keyPath.compare(0, 5, "HKEY_") != 0 || keyPath.back() == '\\') {
        dialogs_.messageBox("Incorrect Format:\n\n" + keyPath, programTitle_, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    const size_t slash = keyPath.find('\\');
    // A bare root such as "HKEY_CURRENT_USER" leaves no subkey;
    // "HKEY_CURRENT_USER\\Software\\Ulvex" leaves "Software\\Ulvex".
    if (slash == std::string::npos) {
        root = getRootKey(keyPath);
        keyPath.clear();
    } else {
        root = getRootKey(keyPath.substr(0, slash));
        keyPath.erase(0, slash + 1);
    }
}

std::optional<store::KeyName> CustomRegistry::keyName(const std::string& keyPath) {
    std::string subkeyPath = keyPath;
    uint32_t root = 0;
    parseKeyPath(subkeyPath, root);
    // This covers both a rejected format and an unknown root name.
    if (root == 0) return std::nullopt;
    return store::KeyName{rootName(root), splitLevels(cText(subkeyPath))};
}

std::string CustomRegistry::readValue(const std::string& keyPath, const std::string& valueName,
                                      const std::string& failureText) {
    const auto key = keyName(keyPath);
    if (!key) return "";
    const auto data = openStore().readValue(*key, cText(valueName));
    // The size check counts the whole value, NUL and all: 513 bytes pass (514 with the
    // terminator), 514 fail. An invalid path gives "", not failureText.
    if (!data || data->size() + 1 > kReadBufferSize) return failureText;
    return cText(*data);
}

store::RegistryStore CustomRegistry::openStore() const {
    // Without a deadline, the store uses its own default busy wait.
    if (!busyDeadline_) return store::RegistryStore(storePath_);
    // The remaining time is rounded up, so 0.2 ms left becomes 1 ms; a deadline already past
    // becomes 0 ms rather than a negative wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*busyDeadline_ - std::chrono::steady_clock::now());
    return store::RegistryStore(storePath_, std::max(left, std::chrono::milliseconds(0)));
}

// The total is shared by every store opening until the next call changes it, not granted per call;
// nullopt removes the limit.
void CustomRegistry::limitBusyWait(std::optional<std::chrono::milliseconds> total) {
    busyDeadline_.reset();
    if (total) busyDeadline_ = std::chrono::steady_clock::now() + *total;
}

std::string CustomRegistry::getValue(const std::string& keyPath, const std::string& valueName) {
    return readValue(keyPath, valueName, kError);
}

std::string CustomRegistry::getValue(const std::string& keyPath, const std::string& valueName,
                                     const std::string& defaultText) {
    return readValue(keyPath, valueName, defaultText);
}

void CustomRegistry::setValue(const std::string& keyPath, const std::string& valueName, const std::string& text) {
    // Only the value's name is cut at a NUL; the text is written whole. An invalid path does
    // nothing.
    if (const auto key = keyName(keyPath)) openStore().writeValue(*key, cText(valueName), text);
}

void CustomRegistry::createKey(const std::string& keyPath) {
    if (const auto key = keyName(keyPath)) openStore().createKey(*key);
}

void CustomRegistry::deleteKey(const std::string& keyPath) {
    if (const auto key = keyName(keyPath)) openStore().deleteKey(*key);
}

// Values too long for the buffer are left out of the map rather than failing the whole read; an
// invalid path gives an empty map.
std::map<std::string, std::string> CustomRegistry::getValues(const std::string& keyPath,
                                                             const std::vector<std::string>& names) {
    const auto key = keyName(keyPath);
    if (!key) return {};
    std::vector<std::string> storeNames;
    storeNames.reserve(names.size());
    for (const std::string& name : names) storeNames.push_back(cText(name));
    std::map<std::string, std::string> texts;
    for (const auto& [name, data] : openStore().readValues(*key, storeNames))
        if (data.size() + 1 <= kReadBufferSize) texts.emplace(name, cText(data));
    return texts;
}

std::optional<std::string> CustomRegistry::setValues(const std::string& keyPath,
                                                     const std::vector<std::pair<std::string, std::string>>& values) {
    const auto key = keyName(keyPath);
    // Unlike the other writers, an invalid path is reported to the caller as text.
    if (!key) return "the key name is not valid";
    std::vector<std::pair<std::string, std::string>> storeValues;
    storeValues.reserve(values.size());
    for (const auto& [name, text] : values) storeValues.emplace_back(cText(name), text);
    return openStore().writeValues(*key, storeValues);
}

// Returns "" on success and kError when the path is invalid or the store reports failure.
std::string CustomRegistry::deleteValue(const std::string& keyPath, const std::string& valueName) {
    const auto key = keyName(keyPath);
    if (!key || !openStore().deleteValue(*key, cText(valueName))) return kError;
    return "";
}

}  // namespace ulvex
