/*
 * Checks applyMp3Settings against a recording format and writer. Each settings row must produce an
 * exact sequence of format calls that ends with the format assigned to the writer, and each
 * out-of-table index must show one message. The second test passes a step runner that catches
 * AudioError per step: a failing call then skips only itself, and without the runner the error
 * reaches the caller.
 */
#include "fake_dialogs.h"
#include "recording_format.h"
#include "settings_persistence.h"

#include <gtest/gtest.h>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::FormatRecordingWriter;
using testing::RecordingMp3Format;
using Calls = std::vector<std::string>;

struct ApplyRow {
    std::string name;
    int16_t preset;
    int16_t samplingFreq;
    int16_t bitRateQuality;
    int16_t channelMode;
    Calls expected;
    size_t messages;
};

// A preset above zero gives only SelectPreset. Zero or a negative preset takes the manual path: a
// Frequency from the sampling index, a Bitrate from the bitRateQuality index, and BitRateQuality
// itself. In these rows, channel mode 0 gives one channel and no ChannelMode call. For example,
// indices 7 and 9 give 44100 and 128, and indices 9 and 15 give 0 twice with two messages.
TEST(ApplyMp3Settings, CallsOnTheFormatThenAssignsIt) {
    const ApplyRow rows[] = {
        {"preset 3", 3, 0, 14, 100, {"SelectPreset 3", "Mp3Format"}, 0},
        {"manual, one channel",
         0,
         7,
         9,
         0,
         {"Frequency 44100", "Bitrate 128", "Channels 1", "BitRateQuality 9", "Mp3Format"},
         0},
        {"the defaults",
         0,
         0,
         14,
         100,
         {"Frequency 8000", "Bitrate 320", "Channels 2", "ChannelMode 100", "BitRateQuality 14", "Mp3Format"},
         0},
        {"negative preset is manual",
         -1,
         8,
         4,
         3,
         {"Frequency 48000", "Bitrate 48", "Channels 2", "ChannelMode 3", "BitRateQuality 4", "Mp3Format"},
         0},
        {"indices outside the tables hand on 0",
         0,
         9,
         15,
         1,
         {"Frequency 0", "Bitrate 0", "Channels 2", "ChannelMode 1", "BitRateQuality 15", "Mp3Format"},
         2},
    };
    for (const ApplyRow& row : rows) {
        SCOPED_TRACE(row.name);
        ConversionSettings settings;
        settings.mp3PresetType = row.preset;
        settings.mp3SamplingFreq = row.samplingFreq;
        settings.mp3BitRateQuality = row.bitRateQuality;
        settings.mp3ChannelMode = row.channelMode;
        // No expected list mentions the encoder quality, so a call carrying it would fail the
        // comparison.
        settings.mp3Encoderquality = 3;  // never handed on
        Calls calls;
        RecordingMp3Format format(calls);
        FormatRecordingWriter writer(calls);
        FakeDialogs dialogs;

        applyMp3Settings(settings, format, writer, dialogs);

        EXPECT_EQ(calls, row.expected);
        // The writer must end up holding this very format object, because the comparison is by
        // address.
        EXPECT_EQ(writer.mp3Format, &format);
        EXPECT_EQ(dialogs.messages.size(), row.messages);
    }
}

TEST(ApplyMp3Settings, EveryCallIsAStepOfItsOwn) {
    ConversionSettings settings;
    Calls calls;
    RecordingMp3Format format(calls);
    format.failingCall = "Bitrate";
    FormatRecordingWriter writer(calls);
    FakeDialogs dialogs;

    // The options handler's way: a failing step is skipped and the next one runs.
    int steps = 0;
    int skipped = 0;
    applyMp3Settings(settings, format, writer, dialogs, [&](const std::function<void()>& step) {
        ++steps;
        try {
            step();
        } catch (const AudioError&) {
            ++skipped;
        }
    });
    // Default settings make six steps: frequency, the failing bitrate, channels, channel mode,
    // quality and the assignment. Bitrate is the only call missing from the record.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(calls, (Calls{"Frequency 44100", "Channels 2", "ChannelMode 100", "BitRateQuality 14", "Mp3Format"}));

    // Without such a step runner the failure reaches the caller.
    EXPECT_THROW(applyMp3Settings(settings, format, writer, dialogs), AudioError);
}

}  // namespace
}  // namespace ulvex
