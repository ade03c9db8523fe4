/*
 * Describes the ten stored values once, each as a name, a pointer to its member of
 * ConversionSettings and a default text. A field is converted to and from text by visiting the
 * type of that member pointer. readSettings and writeSettings walk the same table, so reading and
 * writing keep one order.
 */
#include "stored_settings.h"

#include "overloaded.h"
#include "settings_persistence.h"
#include "text_values.h"

namespace ulvex {

std::array<StoredSetting, 10> storedSettings() {
    using S = ConversionSettings;
    // The default path is computed from the home folder on every call, so it follows the
    // environment of the moment.
    return {{
        {"mainDecodeInSameFolder", &S::mainDecodeInSameFolder, "True"},
        {"mainDecodePath", &S::mainDecodePath, defaultOutputFolder()},
        {"wavDecodeToCD", &S::wavDecodeToCD, "True"},
        {"wavNormalize", &S::wavNormalize, "False"},
        {"wavNormalizeValue", &S::wavNormalizeValue, "100"},
        {"mp3PresetType", &S::mp3PresetType, "0"},
        {"mp3SamplingFreq", &S::mp3SamplingFreq, "7"},
        {"mp3ChannelMode", &S::mp3ChannelMode, "100"},
        {"mp3Encoderquality", &S::mp3Encoderquality, "8"},
        {"mp3BitRateQuality", &S::mp3BitRateQuality, "14"},
    }};
}

bool loadField(const StoredSetting& setting, const std::string& text, ConversionSettings& settings) {
    return std::visit(Overloaded{
                          [&](bool ConversionSettings::*field) {
                              const auto value = parseStoredBoolean(text);
                              if (value) settings.*field = *value;
                              return value.has_value();
                          },
                          [&](int16_t ConversionSettings::*field) {
                              const auto value = parseStoredInteger(text);
                              if (value) settings.*field = *value;
                              return value.has_value();
                          },
                          [&](std::string ConversionSettings::*field) {
                              // Any text is accepted for the path, an empty one included, so this
                              // branch never falls back to the default.
                              settings.*field = text;
                              return true;
                          },
                      },
                      setting.field);
}

// Each branch writes what the matching parse reads back. booleanText gives True or False, and
// std::to_string of an int16_t such as -5 gives a plain decimal that parseStoredInteger accepts.
std::string storedText(const StoredSetting& setting, const ConversionSettings& settings) {
    return std::visit(Overloaded{
                          [&](bool ConversionSettings::*field) { return booleanText(settings.*field); },
                          [&](int16_t ConversionSettings::*field) { return std::to_string(settings.*field); },
                          [&](std::string ConversionSettings::*field) { return settings.*field; },
                      },
                      setting.field);
}

}  // namespace ulvex
