#include "settings_persistence.h"

#include "audio_file.h"
#include "mp3_format.h"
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
    registry.limitBusyWait(std::nullopt);
    if (failure)
        dialogs.messageBox("The settings were not saved: " + *failure + " (" + registry.storePath() + ").",
                           "Ulvex Converter", MessageButtons::Ok, MessageIcon::None);
}

void applyMp3Settings(const ConversionSettings& settings, Mp3Format& mp3Format, AudioFile& audioWrite, Dialogs& dialogs,
                      const SettingsStep& step) {
    if (settings.mp3PresetType > 0) {
        step([&] { mp3Format.SelectPreset(settings.mp3PresetType); });
    } else {
        step([&] { mp3Format.Frequency(frequencyFromIndex(settings.mp3SamplingFreq, dialogs)); });
        step([&] { mp3Format.Bitrate(bitrateFromIndex(settings.mp3BitRateQuality, dialogs)); });
        if (settings.mp3ChannelMode == 0) {
            step([&] { mp3Format.Channels(1); });
        } else {
            step([&] { mp3Format.Channels(2); });
            step([&] { mp3Format.ChannelMode(settings.mp3ChannelMode); });
        }
        // The index itself, not the kbit/s.
        step([&] { mp3Format.BitRateQuality(settings.mp3BitRateQuality); });
    }
    step([&] { audioWrite.setMp3Format(&mp3Format); });
}

}  // namespace ulvex
