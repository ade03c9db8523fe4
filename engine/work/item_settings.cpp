/*
 * Builds the per-item settings snapshot from the saved settings: WAV options are copied as they
 * are, and the MP3 format comes from a preset or from table-indexed manual values.
 */
#include "item_settings.h"

#include "audio_file.h"
#include "index_tables.h"

#include <cstddef>
#include <span>

namespace ulvex::work {

namespace {

template <typename Value>
Value entryOrZero(std::span<const Value> table, int16_t index) {
    // An index that is negative or at least the table's size yields 0 instead of reading outside
    // the table.
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : 0;
}

}  // namespace

LameMp3Format::Settings mp3EncoderSettings(const ConversionSettings& settings) {
    LameMp3Format format;
    // A positive preset number takes precedence, and the manual indices are then ignored.
    if (settings.mp3PresetType > 0) {
        try {
            format.SelectPreset(settings.mp3PresetType);
        } catch (const AudioError&) {
            // Not a preset: LAME's defaults.
        }
        return format.settings();
    }
    LameMp3Format::Settings manual;
    manual.frequency = entryOrZero(frequencyTable(), settings.mp3SamplingFreq);
    manual.bitrate = entryOrZero(bitrateTable(), settings.mp3BitRateQuality);
    // Mode 0 is mono; any other value means two channels and is passed on unchanged.
    manual.channels = settings.mp3ChannelMode == 0 ? 1 : 2;
    if (settings.mp3ChannelMode != 0) manual.channelMode = settings.mp3ChannelMode;
    return manual;
}

ItemSettings itemSettings(const ConversionSettings& settings) {
    ItemSettings item;
    item.wavDecodeToCD = settings.wavDecodeToCD;
    item.wavNormalize = settings.wavNormalize;
    item.wavNormalizeValue = settings.wavNormalizeValue;
    item.mp3 = mp3EncoderSettings(settings);
    return item;
}

}  // namespace ulvex::work
