/*
 * Turns the MP3 fields of the settings into calls on the format object, each wrapped as one step
 * so the caller can decide what a failing call does, and assigns the format to the writer last.
 */
#include "mp3_format_steps.h"

#include "settings_persistence.h"

namespace ulvex {

void applyMp3Settings(const ConversionSettings& settings, Mp3Format& mp3Format, AudioFile& audioWrite, Dialogs& dialogs,
                      const SettingsStep& step) {
    // A preset above zero stands in for frequency, bitrate and channels, and none of those fields
    // is applied then.
    if (settings.mp3PresetType > 0) {
        step([&] { mp3Format.SelectPreset(settings.mp3PresetType); });
    } else {
        step([&] { mp3Format.Frequency(frequencyFromIndex(settings.mp3SamplingFreq, dialogs)); });
        step([&] { mp3Format.Bitrate(bitrateFromIndex(settings.mp3BitRateQuality, dialogs)); });
        // Mode 0 gives one channel and sets no mode; any other value gives two channels, then that
        // mode.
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
