#pragma once

#include "conversion_settings.h"
#include "custom_registry.h"
#include "dialogs.h"

#include <functional>

namespace ulvex {

class AudioFile;
class Mp3Format;

// The user's home folder: the output folder until the user picks another.
std::string defaultOutputFolder();

// Hz for a sampling-frequency index; "Error in the frequency" and 0 outside the table.
int32_t frequencyFromIndex(int16_t index, Dialogs& dialogs);
// kbit/s for a bitrate index; "Error in the frequency" and 0 outside the table.
int16_t bitrateFromIndex(int16_t index, Dialogs& dialogs);

// Reads the ten values in order, each with its default; a text that does not convert gives the default.
void readSettings(CustomRegistry& registry, ConversionSettings& settings);
// Writes the ten values in order.
void writeSettings(CustomRegistry& registry, const ConversionSettings& settings);

// Runs one step of applyMp3Settings; the options handler passes one that skips a failing step.
using SettingsStep = std::function<void(const std::function<void()>& step)>;
inline void runStep(const std::function<void()>& step) {
    step();
}

// Hands the MP3 fields to the format object, then assigns it to the writer.
void applyMp3Settings(const ConversionSettings& settings, Mp3Format& mp3Format, AudioFile& audioWrite, Dialogs& dialogs,
                      const SettingsStep& step = runStep);

}  // namespace ulvex
