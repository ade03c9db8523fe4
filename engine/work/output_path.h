#pragma once

#include "conversion_settings.h"

#include <string>

namespace ulvex {

// Where an item's output goes: beside its source or into the output folder, named after the
// source's base name, with extension (".wav" or ".mp3") in place of the source's last one.
std::string outputPath(const std::string& source, const ConversionSettings& settings, const std::string& extension);

// Whether an item is a WAV source: its extension is "wav" in any letter case.
bool isWavItem(const std::string& item);

}  // namespace ulvex
