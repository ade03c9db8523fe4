/*
 * Tests applyMp3Settings, which turns the saved MP3 indices of ConversionSettings into calls on a
 * format object and then hands that format to the writer. The recording fakes add to one shared
 * Calls list, so a test sees the order of the format calls and that the assignment comes last.
 * FakeDialogs collects one message per index that falls outside its table. An optional step runner
 * wraps each call so that a failing one can be skipped, and the last test compares the real LAME
 * format with work::mp3EncoderSettings for the same settings.
 */
#include "fake_dialogs.h"
#include "item_settings.h"
#include "lame_mp3_format.h"
#include "mp3_format_steps.h"
#include "recording_format.h"
#include "skip_failing_step.h"
#include "sndfile_lame_audio_file.h"

#include <gtest/gtest.h>

namespace ulvex {
namespace {

using testing::FakeDialogs;
using testing::FormatRecordingWriter;
using testing::RecordingMp3Format;
using Calls = std::vector<std::string>;

// One case: the four stored indices, the calls expected in order (the last, Mp3Format, is the
// writer's assignment) and how many messages the dialogs should show.
struct ApplyRow {
    std::string name;
    int16_t preset;
    int16_t samplingFreq;
    int16_t bitRateQuality;
    int16_t channelMode;
    Calls expected;
    size_t messages;
};

TEST(ApplyMp3Settings, CallsOnTheFormatThenAssignsIt) {
    // A positive preset replaces every manual call with SelectPreset alone. Otherwise frequency
    // index 7 gives 44100 Hz and bitrate index 9 gives 128 kbit/s. Channel mode 0 becomes one
    // channel with no ChannelMode call. Frequency index 9 and bitrate index 15 are outside their
    // tables, so each hands on 0 and shows one message.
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
        settings.mp3Encoderquality = 3;  // never handed on
        Calls calls;
        RecordingMp3Format format(calls);
        FormatRecordingWriter writer(calls);
        FakeDialogs dialogs;

        applyMp3Settings(settings, format, writer, dialogs);

        EXPECT_EQ(calls, row.expected);
        EXPECT_EQ(writer.mp3Format, &format);
        EXPECT_EQ(dialogs.messages.size(), row.messages);
    }
}

// Default settings give six steps: five format calls and the assignment. The fake throws
// AudioError from its Bitrate call only, so exactly that step is lost and the later ones still
// run.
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
    // The runner is called once per step, failing or not, so the count includes the skipped
    // Bitrate step.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(calls, (Calls{"Frequency 44100", "Channels 2", "ChannelMode 100", "BitRateQuality 14", "Mp3Format"}));

    // Without such a step runner the failure reaches the caller.
    EXPECT_THROW(applyMp3Settings(settings, format, writer, dialogs), AudioError);
}

// The items are made with the encoder settings of the pure function; the movie shows the
// description of the window's format object. Both come from the same saved settings.
TEST(ApplyMp3Settings, LeavesTheFormatWithTheSettingsTheItemsAreMadeWith) {
    const ConversionSettings defaults;
    const auto with = [&](int16_t preset, int16_t frequency, int16_t bitrate, int16_t mode) {
        ConversionSettings settings = defaults;
        settings.mp3PresetType = preset;
        settings.mp3SamplingFreq = frequency;
        settings.mp3BitRateQuality = bitrate;
        settings.mp3ChannelMode = mode;
        return settings;
    };
    const ConversionSettings rows[] = {defaults,          with(1, 7, 14, 100), with(4, 0, 0, 0), with(5, 7, 9, 2),
                                       with(9, 7, 9, 2),  with(0, 4, 5, 0),    with(0, 8, 0, 1), with(0, 9, 15, 3),
                                       with(0, -1, 3, 2), with(0, 0, 0, 100)};
    for (const ConversionSettings& settings : rows) {
        SCOPED_TRACE(::testing::Message() << settings.mp3PresetType << " " << settings.mp3SamplingFreq << " "
                                          << settings.mp3BitRateQuality << " " << settings.mp3ChannelMode);
        LameMp3Format format;
        SndfileLameAudioFile writer;
        FakeDialogs dialogs;
        // skipFailingStep lets rows with negative or out-of-table indices run to the end, so even
        // their partly applied format must match the settings the items are encoded with.
        applyMp3Settings(settings, format, writer, dialogs, skipFailingStep);
        EXPECT_EQ(work::mp3EncoderSettings(settings), format.settings());
    }
}

}  // namespace
}  // namespace ulvex
