// The checks every item passes before its work is taken, the same for both directions, and what the
// walk does with the work's failures.
#include "batch_fixture.h"
#include "batch_messages.h"
#include "mp3_decoder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

struct DirectionRow {
    const char* name;
    const char* source;
    const char* target;
    // gtest prints the row by its name, keeping parameter descriptions short.
    friend void PrintTo(const DirectionRow& row, std::ostream* os) { *os << row.name; }
};

class ItemChecksTest : public BatchTest, public ::testing::WithParamInterface<DirectionRow> {
protected:
    long count(const Lines& lines, const std::string& line) const {
        return std::count(lines.begin(), lines.end(), line);
    }
    void runToTheEnd() {
        batch.startConversion();
        ASSERT_TRUE(timerFake.runUntilStopped(100));
    }
    // Reads the whole file, so a test can tell the fixture's placeholder "x" from "converted".
    static std::string contents(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string source() { return pathOf(GetParam().source); }
    std::string target() { return pathOf(GetParam().target); }
};

// The target exists before the run, so the batch must ask. Answering Yes commits in replace mode
// exactly once.
TEST_P(ItemChecksTest, ExistingOutputAnsweredYesIsReplaced) {
    item(GetParam().source);
    createFile(target());
    dialogsFake.answers = {MessageAnswer::Yes};
    runToTheEnd();
    ASSERT_EQ(dialogsFake.messages.size(), 1u);
    const auto& question = dialogsFake.messages[0];
    EXPECT_EQ(question.text, "This file " + target() + " exits. Do you want to overwrite it ??");
    EXPECT_EQ(question.caption, "Ulvex Converter");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // take drains the trace, so it is read once per test.
    EXPECT_EQ(count(trace.take(), "work.commit " + target() + " replace"), 1);
    EXPECT_EQ(contents(target()), "converted");
}

TEST_P(ItemChecksTest, ExistingOutputAnsweredNoIsLeftAndTheNextItemStarts) {
    item(GetParam().source);
    const std::string next = item("next.mp3");
    createFile(target());
    // Answering No keeps the existing target and moves on without any failure.
    dialogsFake.answers = {MessageAnswer::No};
    runToTheEnd();
    const Lines lines = trace.take();
    const auto question = std::find(lines.begin(), lines.end(),
                                    "message This file " + target() + " exits. Do you want to overwrite it ??");
    ASSERT_NE(question, lines.end());
    // Straight from the answer to the next item: its work ordered, then its progress display.
    EXPECT_EQ(Lines(question + 1, question + 3), (Lines{"work.start " + next, "work.cancel " + source()}));
    EXPECT_EQ(*(question + 3), "yield 6");
    // next.mp3 decodes into next.wav, which is committed once.
    EXPECT_EQ(count(lines, "work.commit " + pathOf("next.wav")), 1);
    EXPECT_EQ(contents(target()), "x");
    // The declined item counts as kept, not failed, and the next one as written.
    EXPECT_EQ(written("_root.conversionSummary"), Lines{"written=1;kept=1;failed=0;folder=" + folder});
}

TEST_P(ItemChecksTest, MissingSourceIsReportedAndTheNextItemConverted) {
    // The false argument lists the item without creating its file.
    const std::string missing = item(GetParam().source, false);
    const std::string next = item("next.mp3");
    runToTheEnd();
    ASSERT_EQ(dialogsFake.messages.size(), 1u);
    EXPECT_EQ(dialogsFake.messages[0].text, "This file " + missing + " can't found ");
    EXPECT_EQ(dialogsFake.messages[0].caption, "Ulvex Converter");
    EXPECT_EQ(dialogsFake.messages[0].buttons, MessageButtons::Ok);
    // A missing source never gets work started for it.
    EXPECT_EQ(work.started(missing), 0);
    EXPECT_EQ(count(trace.take(), "work.commit " + pathOf("next.wav")), 1);
    EXPECT_TRUE(completed());
}

TEST_P(ItemChecksTest, FailureOfTheWorkIsReportedAndTheBatchGoesOn) {
    item(GetParam().source);
    const std::string next = item("next.mp3");
    // The audio write failure is shown in the audio-file band, as 1004, with the system text.
    work.failures[source()] = {AudioError(kAudioWriteFailed, "No space left on device").error()};
    runToTheEnd();
    EXPECT_EQ(messages(), Lines{"Erro No1004occured. Error Description No space left on device"});
    const Lines lines = trace.take();
    // A failed item is never committed, while the next one still is.
    EXPECT_EQ(count(lines, "work.commit " + target()), 0);
    EXPECT_EQ(count(lines, "work.commit " + pathOf("next.wav")), 1);
    EXPECT_EQ(written("_root.conversionSummary"), Lines{"written=1;kept=0;failed=1;folder=" + folder});
}

TEST_P(ItemChecksTest, TargetThatAppearedMeanwhileIsLeftAndReported) {
    item(GetParam().source);
    // hold keeps the job unfinished until finish is called, so the target can appear while the
    // work runs.
    work.hold = true;
    batch.startConversion();
    createFile(target());
    work.job(source()).finish();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    // Number 58 reports that the target appeared meanwhile, and the file created during the work
    // is left as it was.
    EXPECT_EQ(messages(), Lines{"Erro No58occured. Error Description " + targetAppeared(target())});
    EXPECT_EQ(contents(target()), "x");
}

INSTANTIATE_TEST_SUITE_P(Directions, ItemChecksTest,
                         ::testing::Values(DirectionRow{"MpegToWav", "a.mp3", "a.wav"},
                                           DirectionRow{"WavToMp3", "a.wav", "a.mp3"}),
                         RowName());

struct SnapshotRow {
    const char* name;
    bool toCD;
    bool normalize;
    int16_t level;
    friend void PrintTo(const SnapshotRow& row, std::ostream* os) { *os << row.name; }
};

class SnapshotTest : public BatchTest, public ::testing::WithParamInterface<SnapshotRow> {};

// The work is ordered with the settings in force when the item starts.
TEST_P(SnapshotTest, CarriesTheWavOptions) {
    const std::string mp3 = item("a.mp3");
    settings.wavDecodeToCD = GetParam().toCD;
    settings.wavNormalize = GetParam().normalize;
    settings.wavNormalizeValue = GetParam().level;
    // The settings are changed before starting, so the snapshot taken at the item's start must
    // carry them.
    batch.startConversion();
    const work::ItemSettings& ordered = work.job(mp3).settings();
    EXPECT_EQ(ordered.wavDecodeToCD, GetParam().toCD);
    EXPECT_EQ(ordered.wavNormalize, GetParam().normalize);
    EXPECT_EQ(ordered.wavNormalizeValue, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Rows, SnapshotTest,
                         ::testing::Values(SnapshotRow{"CD", true, false, 100},
                                           SnapshotRow{"AsSource", false, false, 100},
                                           SnapshotRow{"NormalisedToHalf", true, true, 50}),
                         RowName());

struct FailedDecodeRow {
    const char* name;
    DecoderResult result;
    int number;
    bool aboutTarget;  // the report names the WAV file, not the source
    friend void PrintTo(const FailedDecodeRow& row, std::ostream* os) { *os << row.name; }
};

class FailedDecodeTest : public BatchTest, public ::testing::WithParamInterface<FailedDecodeRow> {};

TEST_P(FailedDecodeTest, IsReportedNamingTheFileAndNeverShownAsConverted) {
    const std::string bad = item("bad.mp3");
    item("good.mp3");
    // Both jobs are held, so the test decides when each one finishes.
    work.hold = true;
    batch.startConversion();
    work.job(bad).setDone(0.5f);
    // The decode fails while the tick lets events run after showing its 50 %.
    movieFake.onWrite = [&](const std::string& path, const std::string& value) {
        // The failure is injected at the moment the tick shows 50 %; clearing onWrite afterwards
        // keeps it from firing again.
        if (path == kCurrent && value == "50")
            work.job(bad).finish({decodeFailure(GetParam().result, bad, pathOf("bad.wav"))});
    };
    timerFake.tick();
    movieFake.onWrite = nullptr;
    // The good item finishes only after the bad one has failed, so the batch must go on past the
    // failure.
    work.job(pathOf("good.mp3")).finish();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    // The shown number comes from the row, and the file named is the WAV or the source depending
    // on whether the failure concerns the output.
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
