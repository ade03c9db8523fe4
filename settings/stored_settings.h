#pragma once

#include "conversion_settings.h"

#include <array>
#include <string>
#include <variant>

namespace ulvex {

// One of the ten stored settings: the value's name (that of its field), the field, and the text
// that stands in when the value is missing. How a field turns into text and back follows from its
// type: "True"/"False", plain decimal integers, the path unchanged.
struct StoredSetting {
    using Field =
        std::variant<bool ConversionSettings::*, int16_t ConversionSettings::*, std::string ConversionSettings::*>;
    const char* name;
    Field field;
    std::string defaultText;
};

// The ten settings in the order they are read and written; both the load and the save walk it.
std::array<StoredSetting, 10> storedSettings();

// Puts the text into the setting's field; false (the field unchanged) when it does not convert.
bool loadField(const StoredSetting& setting, const std::string& text, ConversionSettings& settings);
// The field as stored text.
std::string storedText(const StoredSetting& setting, const ConversionSettings& settings);

}  // namespace ulvex
