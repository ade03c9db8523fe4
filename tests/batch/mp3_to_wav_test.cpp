/*
 * Exercises MP3-to-WAV items through BatchTest's trace, scripted decoder, dialogs and timer fakes.
 * Each test queues items and may create the target beforehand or change the WAV settings. It then
 * starts the batch and checks trace lines, dialog messages and decoder counts. Table tests cover
 * the output format, normalization gain, a decoder that cannot load, and decode results that fail.
 */
#include "batch_fixture.h"

#include <algorithm>
#include <cerrno>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

class Mp3ToWavTest : public BatchTest {
protected:
    long count(const Lines& lines, const std::string& line) const {
        // Counts exact matches only; a line with extra text is not counted.
        return std::count(lines.begin(), lines.end(), line);
    }
    void runToTheEnd() {
        batch.startConversion();
        // At most 10 rounds of up to 100 ticks while the timer stays on. A failing ASSERT returns
        // only from this helper, so the calling test goes on to its checks.
        for (int round = 0; round < 10 && timerFake.enabled(); ++round) ASSERT_TRUE(timerFake.runUntilStopped(100));
    }
};

TEST_F(Mp3ToWavTest, ExistingOutputAnsweredYesIsReplaced) {
    const std::string mp3 = item("a.mp3");
    createFile(pathOf("a.wav"));
    // One answer per expected message box, used in order.
    dialogsFake.answers = {MessageAnswer::Yes};
    runToTheEnd();
    ASSERT_EQ(dialogsFake.messages.size(), 1u);
    const auto& question = dialogsFake.messages[0];
    // The question text and caption are matched character for character.
    EXPECT_EQ(question.text, "This file " + pathOf("a.wav") + " exits. Do you want to overwrite it ??");
    EXPECT_EQ(question.caption, "Ulvex Converter");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // The trailing "1" is the gain passed to Decode, the same field GainRow's gain strings give.
    EXPECT_EQ(count(trace.take(), "decoder.Decode " + mp3 + " 1"), 1);
}

TEST_F(Mp3ToWavTest, ExistingOutputAnsweredNoIsLeftAndTheNextItemStarts) {
    item("a.mp3");
    const std::string next = item("b.mp3");
    createFile(pathOf("a.wav"));
    dialogsFake.answers = {MessageAnswer::No};
    // Only startConversion is called, no ticks, so the trace shows what runs straight after the
    // answer.
    batch.startConversion();
    const Lines lines = trace.take();
    const auto question = std::find(lines.begin(), lines.end(),
                                    "message This file " + pathOf("a.wav") + " exits. Do you want to overwrite it ??");
    ASSERT_NE(question, lines.end());
    // Straight from the answer to the next item's progress display; the decoder is first made for it.
    EXPECT_EQ(*(question + 1), "yield 6");
    EXPECT_EQ(count(lines, "decoder.Decode " + next + " 1"), 1);
    // The skipped item made no decoder of its own; the single one belongs to b.mp3.
    EXPECT_EQ(decoderScript.made, 1);
}

TEST_F(Mp3ToWavTest, MissingSourceIsReportedAndTheNextItemConverted) {
    // The false argument queues the source without a file on disk, as the missing-source report
    // that follows needs.
    const std::string missing = item("gone.mp3", false);
    const std::string next = item("b.mp3");
    runToTheEnd();
    ASSERT_EQ(dialogsFake.messages.size(), 1u);
    EXPECT_EQ(dialogsFake.messages[0].text, "This file " + missing + " can't found ");
    EXPECT_EQ(dialogsFake.messages[0].caption, "Ulvex Converter");
    EXPECT_EQ(dialogsFake.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(count(trace.take(), "decoder.Decode " + next + " 1"), 1);
    EXPECT_TRUE(completed());
}

TEST_F(Mp3ToWavTest, OneDecoderServesEveryItem) {
    item("a.mp3");
    item("b.mp2");
    runToTheEnd();
    // made counts decoder constructions; the MP2 item reuses the MP3 item's decoder.
    EXPECT_EQ(decoderScript.made, 1);
    EXPECT_TRUE(completed());
}

struct OutputFormatRow {
    const char* name;
    bool toCD;
    // The expected rate and channel count at the end of the OpenFile line: 44100 2 for CD, 0 0 to
    // keep the source's own.
    const char* openArguments;
    friend void PrintTo(const OutputFormatRow& row, std::ostream* os) { *os << row.name; }
};

class OutputFormatTest : public Mp3ToWavTest, public ::testing::WithParamInterface<OutputFormatRow> {};

TEST_P(OutputFormatTest, CdFormatOrTheSourcesOwn) {
    item("a.mp3");
    settings.wavDecodeToCD = GetParam().toCD;
    batch.startConversion();
    EXPECT_EQ(count(trace.take(), "decoder.OpenFile " + pathOf("a.wav") + " " + GetParam().openArguments), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, OutputFormatTest,
                         ::testing::Values(OutputFormatRow{"CD", true, "44100 2"},
                                           OutputFormatRow{"AsSource", false, "0 0"}),
                         RowName());

struct GainRow {
    const char* name;
    bool normalize;
    int16_t level;
    // The peak the scripted decoder reports from its scan.
    int32_t peak;
    // The rows fit gain = level/100 × 8388088/peak, with a zero peak treated as 8388088. For
    // example, level 100 and peak 4194044 give 100/100 × 2 = 2. With normalization off the gain is
    // "1" whatever the level.
    const char* gain;
    friend void PrintTo(const GainRow& row, std::ostream* os) { *os << row.name; }
};

class GainTest : public Mp3ToWavTest, public ::testing::WithParamInterface<GainRow> {};

TEST_P(GainTest, FollowsThisFilesOwnPeak) {
    const GainRow& row = GetParam();
    const std::string mp3 = item("a.mp3");
    settings.wavNormalize = row.normalize;
    settings.wavNormalizeValue = row.level;
    decoderScript.peak = row.peak;
    batch.startConversion();
    const Lines lines = trace.take();
    const auto open = std::find(lines.begin(), lines.end(), "decoder.OpenFile " + pathOf("a.wav") + " 44100 2");
    ASSERT_NE(open, lines.end());
    const Lines scanned = row.normalize ? Lines{"decoder.ScanPeaks " + mp3, "decoder.GetPeakLevel"} : Lines{};
    // When normalizing, the scan and peak query must come right after OpenFile. Otherwise the
    // slice is empty, so nothing may sit between OpenFile and what follows.
    EXPECT_EQ(Lines(open + 1, open + 1 + static_cast<long>(scanned.size())), scanned);
    EXPECT_EQ(count(lines, "decoder.Decode " + mp3 + " " + row.gain), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, GainTest,
                         ::testing::Values(GainRow{"OffKeepsTheLevel", false, 50, 4194044, "1"},
                                           GainRow{"NoPeakFull", true, 100, 0, "1"},
                                           GainRow{"NoPeakHalf", true, 50, 0, "0.5"},
                                           GainRow{"HalfPeakDoubled", true, 100, 4194044, "2"},
                                           GainRow{"HalfPeakToHalfLevel", true, 50, 4194044, "1"},
                                           GainRow{"LevelZeroIsSilence", true, 0, 4194044, "0"},
                                           GainRow{"AboveHundredAmplifies", true, 150, 8388088, "1.5"}),
                         RowName());

TEST_F(Mp3ToWavTest, DecoderThatCannotLoadIsReportedForEachItemAndTheBatchGoesOn) {
    const std::string first = item("a.mp3");
    const std::string wav = item("b.wav");
    // Every decoder load fails, so the MP3 item cannot be converted while the WAV item still goes
    // through the reader.
    decoderScript.loadFailure = AudioError(kLibraryNotLoadedError, "libpellux.so: cannot open shared object file");
    batch.startConversion();
    // One report for the one MP3 item, carrying the library's load text.
    EXPECT_EQ(messages(), Lines{"Erro No48occured. Error Description libpellux.so: cannot open shared object file"});
    EXPECT_EQ(count(trace.take(), "read.OpenForReading " + wav + " 0 1"), 1);
    // startConversion alone runs the whole batch here: it is no longer running and has completed.
    EXPECT_FALSE(batch.running());
    EXPECT_TRUE(completed());
}

struct FailedDecodeRow {
    const char* name;
    DecoderResult result;
    int number;
    // False means the report names the source MP3 instead.
    bool aboutTarget;  // the report names the WAV file, not the source
    friend void PrintTo(const FailedDecodeRow& row, std::ostream* os) { *os << row.name; }
};

class FailedDecodeTest : public Mp3ToWavTest, public ::testing::WithParamInterface<FailedDecodeRow> {};

TEST_P(FailedDecodeTest, IsReportedNamingTheFileAndNeverShownAsConverted) {
    const std::string bad = item("bad.mp3");
    const std::string good = item("good.mp3");
    decoderScript.decodeResult = GetParam().result;
    // Progress values the scripted decoder reports in turn.
    decoderScript.done = {0.5f, 1.0f};
    batch.startConversion();
    // One tick runs the bad item's decode to 0.5 and its failure. The result is then reset, so the
    // good item succeeds within 10 ticks.
    timerFake.tick();
    decoderScript.decodeResult = kDecoderOk;
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    EXPECT_EQ(messages(),
              Lines{"Erro No" + std::to_string(GetParam().number) + "occured. Error Description " +
                    decoderErrorText(GetParam().result) + ": " + (GetParam().aboutTarget ? pathOf("bad.wav") : bad)});
    // The failed item's bar never reached full; the next one's did.
    EXPECT_EQ(written(kCurrent), (Lines{"100", "50", "100", "0", "0"}));
    EXPECT_TRUE(completed());
}

INSTANTIATE_TEST_SUITE_P(Results, FailedDecodeTest,
                         ::testing::Values(FailedDecodeRow{"Unreadable", kDecoderSourceUnreadable, 2002, false},
                                           FailedDecodeRow{"NotMpeg", kDecoderNotMpeg, 2003, false},
                                           FailedDecodeRow{"OutputFolderGone", kDecoderOutputUnwritable, 2004, true},
                                           FailedDecodeRow{"DiskFull", kDecoderWriteFailed, 2005, true},
                                           FailedDecodeRow{"ReadFailed", DecoderResult(kDecoderReadFailed - EIO), 3005,
                                                           false}),
                         RowName());

}  // namespace
}  // namespace ulvex::testing
