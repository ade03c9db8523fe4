#pragma once

#include "audio_file.h"
#include "conversion_settings.h"
#include "dialogs.h"
#include "mp3_format.h"

#include <functional>

namespace ulvex {

// Runs one step of applyMp3Settings; the options handler passes one that skips a failing step.
using SettingsStep = std::function<void(const std::function<void()>& step)>;
inline void runStep(const std::function<void()>& step) {
    step();
}

// Hands the MP3 fields to the window's format object, then assigns it to the writer whose
// description the movie shows; an index outside its table is told of.
void applyMp3Settings(const ConversionSettings& settings, Mp3Format& mp3Format, AudioFile& audioWrite, Dialogs& dialogs,
                      const SettingsStep& step = runStep);

}  // namespace ulvex
