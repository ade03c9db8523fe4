/*
 * Moves the settings between the record and the store. The read asks for every stored name in one
 * call and falls back to each value's default, the write sends every value in table order, and the
 * save at quit bounds the write's wait and tells the user when it fails.
 */
#include "settings_persistence.h"

#include "settings_key.h"
#include "stored_settings.h"
#include "user_folders.h"

#include <map>
#include <utility>
#include <vector>

namespace ulvex {

std::string defaultOutputFolder() {
    return homeFolder();
}

void readSettings(CustomRegistry& registry, ConversionSettings& settings) {
    std::vector<std::string> names;
    for (const StoredSetting& setting : storedSettings()) names.emplace_back(setting.name);
    const std::map<std::string, std::string> stored = registry.getValues(settingsKeyPath, names);
    for (const StoredSetting& setting : storedSettings()) {
        const auto text = stored.find(setting.name);
        // A name missing from the returned map, or text that does not convert, is replaced by the
        // setting's own default text.
        if (text == stored.end() || !loadField(setting, text->second, settings))
            loadField(setting, setting.defaultText, settings);
    }
}

std::optional<std::string> writeSettings(CustomRegistry& registry, const ConversionSettings& settings) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const StoredSetting& setting : storedSettings())
        values.emplace_back(setting.name, storedText(setting, settings));
    return registry.setValues(settingsKeyPath, values);
}

void saveSettings(CustomRegistry& registry, const ConversionSettings& settings, Dialogs& dialogs) {
    registry.limitBusyWait(kSaveBusyWait);
    const std::optional<std::string> failure = writeSettings(registry, settings);
    // The limit is set back to std::nullopt right after the write, so kSaveBusyWait bounds this
    // write only.
    registry.limitBusyWait(std::nullopt);
    if (failure)
        dialogs.messageBox("The settings were not saved: " + *failure + " (" + registry.storePath() + ").",
                           "Ulvex Converter", MessageButtons::Ok, MessageIcon::None);
}

}  // namespace ulvex
