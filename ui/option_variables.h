#pragma once

#include "conversion_settings.h"
#include "movie_host.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace ulvex {

// The movie's option variables, each mapped to one settings field: one table that the window
// reads from (when a command says the user changed a group) and writes to (updateFlashOptions),
// as the stored settings are one table for loading and saving.
enum class OptionGroup { wav, mp3, main };

struct OptionVariable {
    MovieVariable variable;
    OptionGroup group;
    std::variant<bool ConversionSettings::*, int16_t ConversionSettings::*, std::string ConversionSettings::*> field;
    bool negated = false;  // the movie shows the opposite of the field
    bool readBack = true;  // false: the movie only shows it
};

// In the order updateFlashOptions writes them.
const std::array<OptionVariable, 10>& optionVariables();

// Reads a group's variables into settings; a text that does not convert leaves its field as it was.
void readOptions(MovieHost& movie, OptionGroup group, ConversionSettings& settings);
// Writes a group's variables from settings.
void writeOptions(MovieHost& movie, OptionGroup group, const ConversionSettings& settings);

}  // namespace ulvex
