#pragma once

#include "conversion_settings.h"
#include "custom_registry.h"
#include "dialogs.h"

#include <chrono>
#include <optional>
#include <string>

namespace ulvex {

// The user's home folder: the output folder until the user picks another.
std::string defaultOutputFolder();

// Hz for a sampling-frequency index; "Error in the frequency" and 0 outside the table.
int32_t frequencyFromIndex(int16_t index, Dialogs& dialogs);
// kbit/s for a bitrate index; "Error in the frequency" and 0 outside the table.
int16_t bitrateFromIndex(int16_t index, Dialogs& dialogs);

// How long the start may wait in all for another program that holds the store before it uses the
// defaults, and how long the save at quit may wait.
inline constexpr std::chrono::milliseconds kStartBusyWait{1000};
inline constexpr std::chrono::milliseconds kSaveBusyWait{3000};

// Reads the ten values in one transaction, each with its default; a text that does not convert, or a
// store that cannot be read, gives the default.
void readSettings(CustomRegistry& registry, ConversionSettings& settings);
// Writes the ten values in order, in one transaction; nothing when written, else the reason.
std::optional<std::string> writeSettings(CustomRegistry& registry, const ConversionSettings& settings);
// The save at quit: writeSettings waiting at most kSaveBusyWait; when the settings cannot be written
// the user is told so.
void saveSettings(CustomRegistry& registry, const ConversionSettings& settings, Dialogs& dialogs);

}  // namespace ulvex
