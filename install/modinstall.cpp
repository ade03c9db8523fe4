/*
 * Registers a context-menu handler, through CustomRegistry, for the file types named by the
 * extensions in menuExtensions. Each registered type is recorded as a numbered value
 * (ContextMenu1, ContextMenu2, ...) under the record key. installContextMenus compares that record
 * with the current types and rewrites only when they differ or a handler value is wrong.
 * uninstallContextMenus walks the same record to delete what was written. Every numbered walk ends
 * at the first read that returns the error marker.
 */
#include "modinstall.h"

#include "ascii_text.h"

#include <algorithm>

namespace ulvex {

namespace {

// getValue answers with this text where a key or value is absent, and every lookup below compares
// against it.
const std::string errorMarker = "Error";

// Numbering starts at 1: position 1 gives "ContextMenu1".
std::string recordValueName(size_t position) {
    return "ContextMenu" + std::to_string(position);
}
std::string handlerKeyPath(const std::string& fileType) {
    return "HKEY_CLASSES_ROOT\\" + fileType + "\\ShellEx\\ContextMenuHandlers\\Pelmark";
}

}  // namespace

std::vector<std::string> Modinstall::readRegisteredTypes() {
    std::vector<std::string> types;
    for (size_t n = 1;; ++n) {
        std::string type = registry_.getValue(recordKeyPath, recordValueName(n));
        if (type == errorMarker) return types;
        types.push_back(std::move(type));
    }
}

// For each extension, this takes the type named by the extension key's default value. An extension
// without one is pointed at productFileType, and that type key is created too. Repeats are dropped
// and first-seen order is kept, so if .mp3 and .mp2 name the same type, it appears once.
std::vector<std::string> Modinstall::collectFileTypes() {
    std::vector<std::string> types;
    for (const std::string& extension : menuExtensions) {
        const std::string extensionKey = "HKEY_CLASSES_ROOT\\" + extension;
        std::string type = registry_.getValue(extensionKey, "");
        if (type == errorMarker) {
            registry_.createKey(extensionKey);
            registry_.setValue(extensionKey, "", productFileType);
            registry_.createKey("HKEY_CLASSES_ROOT\\" + productFileType);
            registry_.setValue("HKEY_CLASSES_ROOT\\" + productFileType, "", productFileDescription);
            type = productFileType;
        }
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
    }
    return types;
}

// The same types in a different order count as a change. Equal lists still need work when any
// handler key's default value differs from handlerClassId, compared ignoring ASCII letter case.
bool Modinstall::registrationNeeded(const std::vector<std::string>& registered,
                                    const std::vector<std::string>& current) {
    if (registered.empty() || current.empty()) return true;
    if (registered.size() != current.size()) return true;
    if (registered != current) return true;
    return std::any_of(registered.begin(), registered.end(), [this](const std::string& type) {
        return asciiLower(registry_.getValue(handlerKeyPath(type), "")) != asciiLower(handlerClassId);
    });
}

RegistrationOutcome Modinstall::installContextMenus() {
    // Without the record key nothing could be recorded, and "-u" could never remove what "-i" wrote.
    registry_.createKey(recordKeyPath);
    const std::vector<std::string> registered = readRegisteredTypes();
    const std::vector<std::string> current = collectFileTypes();
    // Nothing is written, and the default outcome (registered false, no problem) reports that the
    // types were already registered.
    if (!registrationNeeded(registered, current)) return {};
    registerContextMenus(current);
    // The store reports no failure of its own: the registration is read back.
    if (registrationNeeded(readRegisteredTypes(), current))
        return {false, "The file types could not be registered in " + registry_.storePath() + "."};
    return {true, ""};
}

// The old record and handler keys are cleared first, so a type no longer listed loses its handler
// and numbering restarts at 1. Parent keys are created one level at a time before the handler key.
void Modinstall::registerContextMenus(const std::vector<std::string>& fileTypes) {
    uninstallContextMenus();
    for (size_t n = 1; n <= fileTypes.size(); ++n) {
        const std::string& type = fileTypes[n - 1];
        registry_.setValue(recordKeyPath, recordValueName(n), type);
        registry_.createKey("HKEY_CLASSES_ROOT\\" + type + "\\ShellEx");
        registry_.createKey("HKEY_CLASSES_ROOT\\" + type + "\\ShellEx\\ContextMenuHandlers");
        registry_.createKey(handlerKeyPath(type));
        registry_.setValue(handlerKeyPath(type), "", handlerClassId);
    }
}

// The walk stops at the first missing number. Only the handler key and the record value are
// deleted; the type and ShellEx keys stay.
void Modinstall::uninstallContextMenus() {
    for (size_t n = 1;; ++n) {
        const std::string type = registry_.getValue(recordKeyPath, recordValueName(n));
        if (type == errorMarker) return;
        registry_.deleteKey(handlerKeyPath(type));
        registry_.deleteValue(recordKeyPath, recordValueName(n));
    }
}

}  // namespace ulvex
