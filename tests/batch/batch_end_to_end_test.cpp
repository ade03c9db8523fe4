// The batch driver with the real decoder library and the real audio-file library, on generated
// files; every output is examined with ffprobe, ffmpeg and sox.

#include "batch_converter.h"
#include "codec_fixtures.h"
#include "decoder_library.h"
#include "fake_dialogs.h"
#include "fake_event_loop.h"
#include "fake_movie_host.h"
#include "headless_batch.h"
#include "lame_mp3_format.h"
#include "media_probe.h"
#include "movie_variables.h"
#include "pellux_mp3_decoder.h"
#include "settings_persistence.h"
#include "sndfile_lame_audio_file.h"
#include "table_rows.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <thread>

namespace ulvex::testing {
namespace {

using fixtures::TempDir;

// One generated input: `wav` picks the direction, so a WAV source is expected to become an MP3 and
// an MPEG source a WAV, and `rmsDb` is the level each output must match within 0.5 dB.
struct Source {
    std::string name;
    bool wav;
    int rate;
    int channels;
    int64_t frames;  // of the decoded source: what the reference decoder makes of an MPEG file
    double rmsDb;
};

// The six sources are made once per suite in the shared `folder_`; each test gets its own `out_`
// folder and event loop, so outputs never land beside the sources.
class BatchEndToEndTest : public ::testing::Test {
protected:
    // Writes three 3-second 440 Hz tones with sox and encodes them to MPEG (128 kbit/s at 44100 Hz
    // stereo, MP2 at 64k from 22050 Hz mono, 24 kbit/s from 8000 Hz), then three WAVs of other
    // sample formats: 16-bit 44100 Hz stereo, 24-bit 32000 Hz mono, 32-bit float 48000 Hz stereo.
    // `sources_` lists the three MPEG files first, and `sources_[0]` is relied on as stereo44.mp3.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        sources_.clear();
        const auto tone = [](const std::string& name, int rate, int channels, std::vector<std::string> format) {
            std::vector<std::string> argv{"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
            argv.insert(argv.end(), format.begin(), format.end());
            // Three seconds of a 440 Hz sine, 4 dB down, so neither normalisation nor the level
            // check starts at full scale.
            argv.insert(argv.end(), {folder_->file(name), "synth", "3", "sine", "440", "gain", "-4"});
            ASSERT_TRUE(fixtures::run(argv)) << name;
        };
        tone("tone44.wav", 44100, 2, {"-b", "16"});
        tone("tone22.wav", 22050, 1, {"-b", "16"});
        tone("tone8.wav", 8000, 1, {"-b", "16"});
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", folder_->file("tone44.wav"), file("stereo44.mp3")}));
        ASSERT_TRUE(fixtures::run({"ffmpeg", "-v", "error", "-i", folder_->file("tone22.wav"), "-c:a", "mp2", "-b:a",
                                   "64k", file("mono22.mp2")}));
        ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "24", folder_->file("tone8.wav"), file("mpeg25.mp3")}));
        tone("stereo16.wav", 44100, 2, {"-b", "16"});
        tone("mono24.wav", 32000, 1, {"-b", "24"});
        tone("float48.wav", 48000, 2, {"-e", "floating-point", "-b", "32"});

        // One scratch file in the suite folder, reused by every measurement made during setup.
        const std::string scratch = folder_->file("scratch.wav");
        // For MPEG sources the rate, channels and length come from the reference decoding, not
        // from the file header.
        for (const char* name : {"stereo44.mp3", "mono22.mp2", "mpeg25.mp3"}) {
            const fixtures::Pcm reference = fixtures::mpg123Reference(file(name), scratch);
            sources_.push_back({name, false, reference.rate, reference.channels,
                                static_cast<int64_t>(reference.frames()), levels(file(name), scratch).rmsDb});
        }
        // WAV sources are measured directly with the probe.
        for (const char* name : {"stereo16.wav", "mono24.wav", "float48.wav"}) {
            const MediaInfo info = probe(file(name), scratch);
            sources_.push_back({name, true, info.rate, info.channels, info.frames, levels(file(name), scratch).rmsDb});
        }
    }
    // Removes the shared sources once every test of the suite has run.
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string file(const std::string& name) { return folder_->file(name); }

    // Runs one batch over `items` headless: the timer is ticked until the decoding is over.
    std::vector<std::string> convert(const std::vector<std::string>& items, const ConversionSettings& settings) {
        // Ticks every 3 ms and gives up after one minute; `finished` and `complete` are checked
        // separately, so a batch that ends without marking itself complete still fails.
        const HeadlessRunResult run =
            runHeadlessBatch(items, settings, events_, std::chrono::milliseconds(3), std::chrono::minutes(1));
        EXPECT_TRUE(run.finished) << "the decoder never finished";
        EXPECT_TRUE(run.complete);
        // The dialog texts shown during the run; the tests compare them with an empty list to mean
        // no item failed.
        return run.messages;
    }
    // Sends every output into this test's `out_` folder instead of next to the shared sources.
    ConversionSettings toOutputFolder() const {
        ConversionSettings settings;
        settings.mainDecodeInSameFolder = false;
        settings.mainDecodePath = out_.path();
        return settings;
    }
    // Keeps the order of `sources_`, so the batch sees the items in setup order.
    static std::vector<Source> sourcesOf(bool wav) {
        std::vector<Source> chosen;
        for (const Source& source : sources_)
            if (source.wav == wav) chosen.push_back(source);
        return chosen;
    }
    static std::vector<std::string> pathsOf(const std::vector<Source>& sources) {
        std::vector<std::string> items;
        for (const auto& source : sources) items.push_back(file(source.name));
        return items;
    }
    // Same base name with the extension swapped for the direction: "mono22.mp2" gives
    // out_/mono22.wav and "stereo16.wav" gives out_/stereo16.mp3.
    std::string outputOf(const Source& source) const {
        const std::string base = source.name.substr(0, source.name.rfind('.'));
        return out_.file(base + (source.wav ? ".mp3" : ".wav"));
    }
    std::string scratch() const { return out_.file("scratch.wav"); }

    // What the decoder makes of a source at gain 1 when driven directly.
    std::string plainDecode(const Source& source, bool toCD) {
        const std::string target = out_.file("plain.wav");
        PelluxMp3Decoder decoder(testing::pelluxLibrary);
        // 44100 Hz and 2 channels for CD output, 0 and 0 otherwise; the AsSource rows expect the
        // latter to keep the source's own rate and channel count.
        decoder.OpenFile(target, toCD ? 44100 : 0, toCD ? 2 : 0);
        decoder.Decode(file(source.name), 1.0f);
        // The decode runs on its own, so the target is only closed once `GetDone` reports 1.0.
        EXPECT_TRUE(waitUntil([&] { return decoder.GetDone() >= 1.0f; }));
        EXPECT_EQ(decoder.CloseFile(), kDecoderOk);
        // The bytes are returned so that a batch output can be compared byte for byte with a
        // direct decode at gain 1.
        return fixtures::readBytes(target);
    }

    // Static, so setup's files outlive each test and are shared by all of them.
    static inline std::unique_ptr<TempDir> folder_;
    static inline std::vector<Source> sources_;
    TempDir out_;
    FakeEventLoop events_;
};

// Frames after a change of rate: the resampler may round the length by a frame either way.
void expectFrames(const MediaInfo& info, const Source& source, int64_t tolerance = 0) {
    // Scales the source length by the ratio of rates: 22050 frames at 22050 Hz resampled to 44100
    // Hz expect 44100 frames, and a tolerance of 2 accepts 44098 to 44102.
    const double expected = static_cast<double>(source.frames) * info.rate / source.rate;
    // The tiny margin keeps a tolerance of 0 from failing on floating-point rounding of an exact
    // ratio.
    EXPECT_LE(std::abs(static_cast<double>(info.frames) - expected), static_cast<double>(tolerance) + 1e-9)
        << source.name << ": " << info.frames << " frames, " << expected << " expected";
}

// One batch over all six sources, so both directions run in the same list with the stored
// settings.
TEST_F(BatchEndToEndTest, DefaultSettingsConvertTheMixedList) {
    EXPECT_EQ(convert(pathsOf(sources_), toOutputFolder()), std::vector<std::string>{});
    for (const Source& source : sources_) {
        SCOPED_TRACE(source.name);
        const MediaInfo info = probe(outputOf(source), scratch());
        if (source.wav) {
            // The stored defaults: manual 44100 Hz, joint stereo.
            EXPECT_EQ(info.codec, "mp3");
            EXPECT_EQ(info.rate, 44100);
            EXPECT_EQ(info.channels, 2);
            // MP3 output is allowed 8 frames either way of the scaled length.
            expectFrames(info, source, 8);
        } else {
            // CD format.
            EXPECT_EQ(info.codec, "pcm_s16le");
            EXPECT_EQ(info.rate, 44100);
            EXPECT_EQ(info.channels, 2);
            // With no change of rate the length must match exactly; resampled items get 2 frames
            // either way.
            expectFrames(info, source, source.rate == 44100 ? 0 : 2);
        }
        // Neither direction nor resampling may move the RMS level by more than 0.5 dB.
        EXPECT_NEAR(levels(outputOf(source), scratch()).rmsDb, source.rmsDb, 0.5);
    }
}

// `name` names the instance through `PrintTo` and `RowName`; the two flags go straight into the
// WAV settings.
struct WavOutputRow {
    const char* name;
    bool toCD;
    bool normalize;
    friend void PrintTo(const WavOutputRow& row, std::ostream* os) { *os << row.name; }
};

class MpegToWavTest : public BatchEndToEndTest, public ::testing::WithParamInterface<WavOutputRow> {};

TEST_P(MpegToWavTest, FormatLengthAndLevel) {
    const WavOutputRow& row = GetParam();
    ConversionSettings settings = toOutputFolder();
    settings.wavDecodeToCD = row.toCD;
    settings.wavNormalize = row.normalize;
    // A normalise value of 80 puts the peak at 0.8 of full scale, 20·log10(0.8) ≈ −1.94 dB,
    // checked within 0.1 dB.
    settings.wavNormalizeValue = 80;
    const std::vector<Source> mpegSources = sourcesOf(false);
    EXPECT_EQ(convert(pathsOf(mpegSources), settings), std::vector<std::string>{});

    for (const Source& source : mpegSources) {
        SCOPED_TRACE(source.name);
        const MediaInfo info = probe(outputOf(source), scratch());
        EXPECT_EQ(info.codec, "pcm_s16le");
        // CD output is always 44100 Hz stereo; otherwise the source's own format must be kept.
        EXPECT_EQ(info.rate, row.toCD ? 44100 : source.rate);
        EXPECT_EQ(info.channels, row.toCD ? 2 : source.channels);
        expectFrames(info, source, info.rate == source.rate ? 0 : 2);
        if (row.normalize) {
            EXPECT_NEAR(levels(outputOf(source), scratch()).peakDb, 20 * std::log10(0.8), 0.1);
        } else {
            // Without normalisation the batch must add nothing: its file equals a direct decode at
            // gain 1 with the same CD choice.
            EXPECT_TRUE(fixtures::readBytes(outputOf(source)) == plainDecode(source, row.toCD));
        }
    }
}

// All four combinations of CD output and normalisation.
INSTANTIATE_TEST_SUITE_P(Settings, MpegToWavTest,
                         ::testing::Values(WavOutputRow{"CD", true, false}, WavOutputRow{"AsSource", false, false},
                                           WavOutputRow{"CDNormalized", true, true},
                                           WavOutputRow{"AsSourceNormalized", false, true}),
                         RowName());

// The four index fields are written into the settings as they stand; `rate`, `channels` and
// `bitRate` are what the probe must then report.
struct Mp3OutputRow {
    const char* name;
    int16_t preset;
    int16_t frequencyIndex;
    int16_t bitrateIndex;
    int16_t channelMode;
    int rate;         // 0: the source's
    int channels;     // 0: the source's
    int64_t bitRate;  // 0: variable
    friend void PrintTo(const Mp3OutputRow& row, std::ostream* os) { *os << row.name; }
};

class WavToMp3Test : public BatchEndToEndTest, public ::testing::WithParamInterface<Mp3OutputRow> {};

TEST_P(WavToMp3Test, FormatLengthAndLevel) {
    const Mp3OutputRow& row = GetParam();
    ConversionSettings settings = toOutputFolder();
    settings.mp3PresetType = row.preset;
    // The frequency, bitrate and channel-mode values are setting indexes, not hertz, bit rates or
    // channel counts.
    settings.mp3SamplingFreq = row.frequencyIndex;
    settings.mp3BitRateQuality = row.bitrateIndex;
    settings.mp3ChannelMode = row.channelMode;
    const std::vector<Source> wavSources = sourcesOf(true);
    EXPECT_EQ(convert(pathsOf(wavSources), settings), std::vector<std::string>{});

    for (const Source& source : wavSources) {
        SCOPED_TRACE(source.name);
        const MediaInfo info = probe(outputOf(source), scratch());
        EXPECT_EQ(info.codec, "mp3");
        // A zero in the row means the output keeps the source's value.
        EXPECT_EQ(info.rate, row.rate ? row.rate : source.rate);
        EXPECT_EQ(info.channels, row.channels ? row.channels : source.channels);
        // The bit rate is only checked for constant-rate rows; a zero row leaves a variable rate
        // unchecked.
        if (row.bitRate) {
            EXPECT_EQ(info.bitRate, row.bitRate);
        }
        expectFrames(info, source, 8);
        EXPECT_NEAR(levels(outputOf(source), scratch()).rmsDb, source.rmsDb, 0.5);
    }
}

// The standard preset expects the source's own rate and channels at a variable bit rate.
INSTANTIATE_TEST_SUITE_P(Settings, WavToMp3Test,
                         ::testing::Values(Mp3OutputRow{"PresetStandard", 2, 0, 14, 100, 0, 0, 0},
                                           // LAME's own choice of rate for 56 kbit/s.
                                           Mp3OutputRow{"PresetVoice", 5, 0, 14, 100, 32000, 1, 56000},
                                           Mp3OutputRow{"Manual44100Stereo128", 0, 7, 9, 1, 44100, 2, 128000},
                                           Mp3OutputRow{"Manual22050Mono56", 0, 4, 5, 0, 22050, 1, 56000}),
                         RowName());

// Two 5000-byte files of 'x' named as MPEG and WAV fail in turn, and the valid MPEG after them
// must still convert completely.
TEST_F(BatchEndToEndTest, BadSourcesAreReportedAndTheBatchGoesOn) {
    std::filesystem::create_directory(out_.file("in"));
    const std::string notMpeg = out_.file("in/notes.mp3");
    const std::string notWav = out_.file("in/notes.wav");
    fixtures::writeBytes(notMpeg, std::string(5000, 'x'));
    fixtures::writeBytes(notWav, std::string(5000, 'x'));
    const std::string good = file("stereo44.mp3");
    ConversionSettings settings = toOutputFolder();
    const std::vector<std::string> messages = convert({notMpeg, notWav, good}, settings);
    ASSERT_EQ(messages.size(), 2u);
    // The decoder-side message is checked in full: the number, the decoder's own error text and
    // the source path.
    EXPECT_EQ(messages[0],
              "Erro No2003occured. Error Description " + decoderErrorText(kDecoderNotMpeg) + ": " + notMpeg);
    // For the WAV path only the number and the source path are checked.
    EXPECT_TRUE(messages[1].starts_with("Erro No1001occured.")) << messages[1];
    EXPECT_NE(messages[1].find(notWav), std::string::npos) << messages[1];
    // The good item after two failures keeps its whole length; the default CD output is already
    // 44100 Hz for this source, so the frame count matches exactly.
    EXPECT_EQ(probe(out_.file("stereo44.wav"), scratch()).frames, sources_[0].frames);
}

// Points the output at a folder that does not exist; each item reports its own error and the
// second is still tried.
TEST_F(BatchEndToEndTest, MissingOutputFolderIsReportedPerItem) {
    ConversionSettings settings = toOutputFolder();
    settings.mainDecodePath = out_.file("gone");
    const std::vector<std::string> messages = convert({file("stereo44.mp3"), file("stereo16.wav")}, settings);
    ASSERT_EQ(messages.size(), 2u);
    // The decoder reports the full target path inside the missing folder, not the folder alone.
    EXPECT_EQ(messages[0], "Erro No2004occured. Error Description " + decoderErrorText(kDecoderOutputUnwritable) +
                               ": " + out_.file("gone/stereo44.wav"));
    EXPECT_TRUE(messages[1].starts_with("Erro No1003occured.")) << messages[1];
}

// The batch as the window runs it: work ahead on two workers, outputs named only at their turn.
class WorkAheadTest : public BatchEndToEndTest {
protected:
    using Run = HeadlessBatch;
    // Two workers, whatever the machine: the work ahead is really ahead.
    std::unique_ptr<Run> batchFor(const std::vector<std::string>& items, const ConversionSettings& settings) {
        // A fixed worker count of 2, so the second item is really worked on while the first is
        // still being shown.
        return std::make_unique<Run>(items, settings, events_, 2);
    }
    // Same tick and time limit as `convert`.
    static void runToTheEnd(Run& run) { run.runToTheEnd(std::chrono::milliseconds(3), std::chrono::minutes(1)); }
    // Top-level names in `out_`, so the "in" folder that holds a test's own sources is listed too.
    std::set<std::string> outputs() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out_.path()))
            names.insert(entry.path().filename());
        return names;
    }
    // A 60-second 44100 Hz stereo tone, long enough to interrupt mid-item; an empty `mp3` path
    // skips the MP3 encoding.
    static void makeLong(const std::string& wav, const std::string& mp3) {
        ASSERT_TRUE(fixtures::run(
            {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "sine", "440", "gain", "-6"}));
        if (!mp3.empty()) {
            ASSERT_TRUE(fixtures::run({"lame", "--quiet", "-b", "128", wav, mp3}));
        }
    }
};

// Quit, close or SIGTERM in the middle: no output half-made, and a target answered Yes still whole.
TEST_F(WorkAheadTest, DropOutputWhileWorkingLeavesNothingAndTheOldTargetWhole) {
    // Sources live under out_/in, which is why "in" appears in every expected listing.
    const std::string sources = out_.file("in");
    std::filesystem::create_directory(sources);
    makeLong(sources + "/long.wav", sources + "/long.mp3");
    // An existing long.wav in the output folder makes the MPEG item's target collide and raises
    // the overwrite question.
    fixtures::writeBytes(out_.file("long.wav"), "the old file");
    const auto run = batchFor({sources + "/long.mp3", sources + "/long.wav"}, toOutputFolder());
    BatchConverter& batch = *run->batch;
    run->dialogs.answers = {MessageAnswer::Yes};
    // The question is asked before `startConversion` returns, so it has been answered by the time
    // the output is dropped.
    batch.startConversion();
    ASSERT_EQ(run->dialogs.messages.size(), 1u);  // the question, answered Yes
    // Dropped before any tick has run: neither item's output may appear, and the Yes must not yet
    // have replaced the old file.
    batch.dropOutputAndEnd();
    EXPECT_EQ(outputs(), (std::set<std::string>{"in", "long.wav"}));
    EXPECT_EQ(fixtures::readBytes(out_.file("long.wav")), "the old file");
}

TEST_F(WorkAheadTest, DropOutputDuringAWavItemLeavesNothing) {
    const std::string sources = out_.file("in");
    std::filesystem::create_directory(sources);
    makeLong(sources + "/long.wav", "");
    const auto run = batchFor({sources + "/long.wav"}, toOutputFolder());
    BatchConverter& batch = *run->batch;
    // Ten blocks in, of 120: the eleventh write of the bar, after the one that starts the item.
    int bars = 0;
    // Counts writes to the current-progress bar and drops the output on the 11th. The 60 s source
    // holds 2,646,000 frames; in the 120 blocks the existing comment counts, that is 22050 stereo
    // frames, 44100 samples, a block, the read size the block-copy tests show for stereo 44100 Hz.
    run->movie.onWrite = [&](const std::string& path, const std::string&) {
        if (path == MovieVariables::currentProgress.path() && ++bars == 11) batch.dropOutputAndEnd();
    };
    batch.startConversion();
    runToTheEnd(*run);
    // Exactly 11 means no progress was written after the drop.
    EXPECT_EQ(bars, 11);
    EXPECT_EQ(outputs(), std::set<std::string>{"in"});
    EXPECT_FALSE(batch.running());
    // A dropped batch never reports completion to the movie.
    EXPECT_EQ(run->movie.variables.count("_root.conversionComplete"), 0u);
}

// Four copies of the same WAV, so every item takes about as long as the others and the work ahead
// has reached the later ones.
TEST_F(WorkAheadTest, CancelKeepsOnlyTheItemsReachedAndTheWorkAheadLeavesNoTrace) {
    std::vector<std::string> items;
    for (const char* name : {"a", "b", "c", "d"}) {
        items.push_back(out_.file(std::string("in/") + name + ".wav"));
        // Idempotent, so calling it on every pass is harmless.
        std::filesystem::create_directories(out_.file("in"));
        std::filesystem::copy_file(file("stereo16.wav"), items.back());
    }
    const auto run = batchFor(items, toOutputFolder());
    BatchConverter& batch = *run->batch;
    // b's first block shown: the first time the movie names b as the source.
    run->movie.onWrite = [&](const std::string& path, const std::string& value) {
        // Cancels once, the first time the movie names b as the source; the `cancelRequested`
        // guard stops a second call.
        if (path == MovieVariables::source.path() && value == items[1] && !batch.cancelRequested()) batch.cancel();
    };
    batch.startConversion();
    runToTheEnd(*run);
    EXPECT_TRUE(batch.cancelRequested());
    // Only a, finished before the cancel, is kept; b was in progress and c and d were only worked
    // ahead, and none of them leaves a file.
    EXPECT_EQ(outputs(), (std::set<std::string>{"a.mp3", "in"}));
    EXPECT_EQ(probe(out_.file("a.mp3"), scratch()).codec, "mp3");
    EXPECT_FALSE(batch.running());
}

TEST_F(WorkAheadTest, NoKeepsTheExistingFileByteIdenticalThoughItsWorkWasDone) {
    // A file already named like the second item's output, so the question is asked for that item
    // only.
    fixtures::writeBytes(out_.file("mono22.wav"), "keep me");
    const auto run = batchFor({file("stereo16.wav"), file("mono22.mp2"), file("mpeg25.mp3")}, toOutputFolder());
    BatchConverter& batch = *run->batch;
    // A single No, for the one question this batch asks.
    run->dialogs.answers = {MessageAnswer::No};
    batch.startConversion();
    runToTheEnd(*run);
    EXPECT_EQ(fixtures::readBytes(out_.file("mono22.wav")), "keep me");
    // The work done for mono22 is thrown away, but the items on either side are still written and
    // the batch completes.
    EXPECT_EQ(outputs(), (std::set<std::string>{"mono22.wav", "mpeg25.wav", "stereo16.mp3"}));
    EXPECT_EQ(run->movie.variables["_root.conversionComplete"], "true");
}

// Work ahead made with the settings before the change is redone for the items not yet reached.
TEST_F(WorkAheadTest, SettingsChangedMidBatchReachTheItemsAfter) {
    ConversionSettings asSource = toOutputFolder();
    // The batch starts with output as source and is switched to CD while the first item is shown.
    asSource.wavDecodeToCD = false;
    const auto run = batchFor({file("mono22.mp2"), file("mpeg25.mp3")}, asSource);
    BatchConverter& batch = *run->batch;
    // The movie speaks once the first item's progress has been shown.
    run->movie.onWrite = [&](const std::string& path, const std::string& value) {
        // Changes `run->settings`, the settings the batch was built with, not the local `asSource`
        // copy.
        if (path == MovieVariables::source.path() && value == file("mono22.mp2")) run->settings.wavDecodeToCD = true;
    };
    batch.startConversion();
    runToTheEnd(*run);
    const MediaInfo first = probe(out_.file("mono22.wav"), scratch());
    const MediaInfo second = probe(out_.file("mpeg25.wav"), scratch());
    // The first item, already reached, keeps its 22050 Hz mono format; only the item after the
    // change is redone at 44100 Hz stereo.
    EXPECT_EQ(first.rate, 22050);
    EXPECT_EQ(first.channels, 1);
    EXPECT_EQ(second.rate, 44100);
    EXPECT_EQ(second.channels, 2);
}

// Every output, tags included, is the same whoever made it: one worker or four.
TEST_F(BatchEndToEndTest, OutputsAreTheSameBytesWhateverTheNumberOfWorkers) {
    std::vector<std::string> items = pathsOf(sources_);
    // Each run writes into its own subfolder, with normalisation on, so the peak scans are part of
    // what must match.
    const std::pair<const char*, int> runs[] = {{"one", 1}, {"four", 4}};
    for (const auto& [name, jobs] : runs) {
        ConversionSettings settings = toOutputFolder();
        settings.mainDecodePath = out_.file(name);
        settings.wavNormalize = true;
        // Created first, because a missing output folder is reported as an error for each item.
        std::filesystem::create_directory(settings.mainDecodePath);
        const HeadlessRunResult run =
            runHeadlessBatch(items, settings, events_, std::chrono::milliseconds(3), std::chrono::minutes(1), jobs);
        EXPECT_TRUE(run.complete) << name;
        EXPECT_TRUE(run.messages.empty()) << name;
    }
    for (const Source& source : sources_) {
        const std::string output = std::filesystem::path(outputOf(source)).filename();
        const std::string one = fixtures::readBytes(out_.file("one/" + output));
        // A minimum size, so two empty or missing files cannot pass as equal.
        EXPECT_GT(one.size(), 1000u) << output;
        EXPECT_EQ(one, fixtures::readBytes(out_.file("four/" + output))) << output;
    }
}

}  // namespace
}  // namespace ulvex::testing
