// The steps a worker converts an item with, over stand-ins for the codec libraries: the WAV block
// copy and the normalisation gain.
#include "conversion_steps.h"
#include "fake_audio_file.h"
#include "fake_event_loop.h"
#include "table_rows.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

// Both fake files write to one trace, and `lines` holds what the copy did, in call order.
class WavBlockCopyTest : public ::testing::Test {
protected:
    // Copies until the copy ends or throws; the percent after each block.
    std::vector<int> copyAll() {
        // Reads from `read` and writes to `write`; the two paths appear only in the trace.
        work::WavBlockCopy copy(read, write, "in.wav", "out.mp3");
        std::vector<int> percents;
        // `next` yields one block per call; the loop stops on an empty result or on the block
        // flagged last, and a throw leaves `lines` unset.
        while (const auto block = copy.next()) {
            percents.push_back(block->percent);
            if (block->last) break;
        }
        lines = trace.take();
        return percents;
    }
    // Counts exact trace lines, so the arguments are part of the match.
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    FakeEventLoop events;
    Trace trace{events};
    FakeAudioFile read{"read", trace};
    FakeAudioFile write{"write", trace};
    Lines lines;
};

TEST_F(WavBlockCopyTest, OpensBothAndGivesTheSourceFieldsToTheWriterRightAfterOpeningIt) {
    // Tags are given out of order; the trace expects them sorted, IART before INAM.
    read.infoTags = {{"INAM", "Title"}, {"IART", "Björk"}};
    read.sampleCount = 44100;
    // 88200 samples delivered for 44100 announced stereo frames: two reads of 44100 samples, at 50
    // % and then 100 %.
    read.delivered = 88200;
    EXPECT_EQ(copyAll(), (std::vector<int>{50, 100}));
    // The tags and the input format reach the writer after it is opened and before any read; reads
    // and writes then alternate block by block.
    EXPECT_EQ(lines,
              (Lines{"read.OpenForReading in.wav 0 1", "write.OpenForWriting out.mp3 0",
                     "write.SetTags IART=Björk INAM=Title", "write.SetInputFormat 44100 2", "read.ReadSamples 44100",
                     "write.WriteSamples 44100", "read.ReadSamples 44100", "write.WriteSamples 44100"}));
    EXPECT_EQ(write.misuses, 0);
}

// `inputFormat` is the expected `SetInputFormat` argument and `read` the expected `ReadSamples`
// size for that format.
struct SourceFormatRow {
    const char* name;
    int32_t rate;
    int32_t channels;
    const char* inputFormat;
    const char* read;
    friend void PrintTo(const SourceFormatRow& row, std::ostream* os) { *os << row.name; }
};

class SourceFormatTest : public WavBlockCopyTest, public ::testing::WithParamInterface<SourceFormatRow> {};

TEST_P(SourceFormatTest, GoesToTheWriterAtItsOwnRateAndChannelCount) {
    const SourceFormatRow& row = GetParam();
    read.rate = row.rate;
    read.channels = row.channels;
    // Announces one second of frames and delivers exactly one second of samples, rate × channels.
    read.sampleCount = row.rate;
    read.delivered = static_cast<int64_t>(row.rate) * row.channels;
    copyAll();
    EXPECT_EQ(count(std::string("write.SetInputFormat ") + row.inputFormat), 1);
    EXPECT_GE(count(std::string("read.ReadSamples ") + row.read), 1);
    // Every delivered sample reaches the writer, whatever the block size.
    EXPECT_EQ(write.written, read.delivered);
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceFormatTest,
                         ::testing::Values(SourceFormatRow{"Stereo44100", 44100, 2, "44100 2", "44100"},
                                           SourceFormatRow{"Mono22050", 22050, 1, "22050 1", "44100"},
                                           SourceFormatRow{"Mono8000", 8000, 1, "8000 1", "16000"},
                                           SourceFormatRow{"SixChannels48000", 48000, 6, "48000 6", "16000"}),
                         RowName());

TEST_F(WavBlockCopyTest, SourceShorterThanAnnouncedEndsAtThePercentageReached) {
    // Only one block of the two announced is delivered.
    read.sampleCount = 44100;
    read.delivered = 44100;
    // The first block reaches 50 %; the second read gets nothing and the copy ends there with no
    // 100.
    EXPECT_EQ(copyAll(), std::vector<int>{50});
    EXPECT_EQ(count("read.ReadSamples 44100"), 2);
}

TEST_F(WavBlockCopyTest, SourceLongerThanAnnouncedEndsAtTheBlockThatReachesIt) {
    // 22050 stereo frames are 44100 samples, so one read reaches the announced length.
    read.sampleCount = 22050;
    read.delivered = 88200;
    // The copy stops at the announced length and ignores the 44100 samples the source still holds.
    EXPECT_EQ(copyAll(), std::vector<int>{100});
    EXPECT_EQ(count("read.ReadSamples 44100"), 1);
}

// `arrange` sets up one fault on the fakes; `expected` is the error number the copy must throw.
struct FailureRow {
    const char* name;
    std::function<void(FakeAudioFile& read, FakeAudioFile& write)> arrange;
    ConversionError expected;
    friend void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }
};

class CopyFailureTest : public WavBlockCopyTest, public ::testing::WithParamInterface<FailureRow> {};

// The copy must throw an `AudioError`; returning normally is a failure.
TEST_P(CopyFailureTest, ThrowsWithTheNumberTheReportGives) {
    GetParam().arrange(read, write);
    try {
        copyAll();
        ADD_FAILURE() << "no failure";
    } catch (const AudioError& error) {
        EXPECT_EQ(error.error(), GetParam().expected);
    }
}

// A negative open status with no error gives the no-number error, zero channels a division-by-zero
// error and 40000 channels an overflow error; open failures pass on their own number.
INSTANTIATE_TEST_SUITE_P(
    Rows, CopyFailureTest,
    ::testing::Values(FailureRow{"OpenStatusNegative", [](FakeAudioFile& r, FakeAudioFile&) { r.openStatus = -1; },
                                 AudioError(kNoErrorNumber, "").error()},
                      FailureRow{"Unreadable",
                                 [](FakeAudioFile& r, FakeAudioFile&) {
                                     r.openFailure = AudioError(kAudioSourceUnreadable, "not a WAV file");
                                 },
                                 AudioError(kAudioSourceUnreadable, "not a WAV file").error()},
                      FailureRow{"NoChannels", [](FakeAudioFile& r, FakeAudioFile&) { r.channels = 0; },
                                 work::divisionByZeroError().error()},
                      FailureRow{"ChannelCountOutOfRange", [](FakeAudioFile& r, FakeAudioFile&) { r.channels = 40000; },
                                 work::overflowError().error()},
                      FailureRow{"OutputNotWritable",
                                 [](FakeAudioFile&, FakeAudioFile& w) {
                                     w.openFailure = AudioError(kAudioTargetUnwritable, "cannot create");
                                 },
                                 AudioError(kAudioTargetUnwritable, "cannot create").error()}),
    RowName());

// Answers the peak scan from a number.
class PeakOnlyDecoder final : public Mp3Decoder {
public:
    // Reports `peak` only after `ScanPeaks`, so a gain worked out without scanning first sees a
    // peak of 0.
    explicit PeakOnlyDecoder(int32_t peak) : peak_(peak) {}
    void OpenFile(const std::string&, int32_t, int32_t) override {}
    int32_t CloseFile() override { return kDecoderOk; }
    void Decode(const std::string&, float) override {}
    void ScanPeaks(const std::string&) override { scanned = true; }
    int32_t GetPeakLevel() override { return scanned ? peak_ : 0; }
    float GetDone() override { return 1.0f; }
    void Cancel() override {}
    bool scanned = false;

private:
    int32_t peak_;
};

struct GainRow {
    const char* name;
    int16_t level;
    int32_t peak;
    float gain;
    friend void PrintTo(const GainRow& row, std::ostream* os) { *os << row.name; }
};

class GainTest : public ::testing::TestWithParam<GainRow> {};

// The gain must come from this file's own peak scan, which the `scanned` flag proves took place.
TEST_P(GainTest, FollowsThisFilesOwnPeak) {
    PeakOnlyDecoder decoder(GetParam().peak);
    EXPECT_FLOAT_EQ(work::normalisationGain(decoder, "a.mp3", GetParam().level), GetParam().gain);
    EXPECT_TRUE(decoder.scanned);
}

// With no peak the gain is level/100; otherwise it scales by 8388088/peak, as the rows show: level
// 100 with peak 4194044 gives 1.0 × 2 = 2.0, level 150 at peak 8388088 gives 1.5, and level 0
// always gives 0.
INSTANTIATE_TEST_SUITE_P(Rows, GainTest,
                         ::testing::Values(GainRow{"NoPeakFull", 100, 0, 1.0f}, GainRow{"NoPeakHalf", 50, 0, 0.5f},
                                           GainRow{"HalfPeakDoubled", 100, 4194044, 2.0f},
                                           GainRow{"HalfPeakToHalfLevel", 50, 4194044, 1.0f},
                                           GainRow{"LevelZeroIsSilence", 0, 4194044, 0.0f},
                                           GainRow{"AboveHundredAmplifies", 150, 8388088, 1.5f}),
                         RowName());

// The worker reads a decode's done state again after about half of what the decode still needs at
// its pace: finely near the end of a short item, rarely during a long one.
TEST(DonePollInterval, IsHalfTheRestAtThePaceSoFarWithinBounds) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    // The rows as numbers: 50 % done in 10 ms leaves 10 ms, half is 5 ms; 80 % in 8 ms leaves 2
    // ms, half is 1 ms; 99 % in 30 ms leaves about 0.3 ms, half is below the 250 µs floor; 1 % in
    // 1 s leaves 99 s, far above the 10 ms ceiling.
    const struct {
        float done;
        std::chrono::steady_clock::duration elapsed;
        microseconds expected;
    } rows[] = {
        {0.0f, milliseconds(50), microseconds(1000)},  // no pace yet
        {0.5f, milliseconds(10), microseconds(5000)},          {0.8f, milliseconds(8), microseconds(1000)},
        {0.99f, milliseconds(30), microseconds(250)},           // the end is near: never less than this
        {0.01f, std::chrono::seconds(1), microseconds(10000)},  // a long item: never more than this
    };
    // Each row's done fraction names the failing row in the output.
    for (const auto& row : rows) EXPECT_EQ(work::donePollInterval(row.done, row.elapsed), row.expected) << row.done;
}

}  // namespace
}  // namespace ulvex::testing
