/*
 * Drives the batch converter through fakes and checks the order of what it does. The shared trace
 * records work started, committed and cancelled, event-loop yields, the timer going on and off,
 * and every movie write. Tests tick the timer by hand and finish, fail or feed blocks to scripted
 * jobs. Parameterized tables cover the summary, cancels inside WAV items, restarts after a cancel,
 * targets that would overwrite another item's file, and retries after no room. Hooks on the
 * movie's writes let a test cancel, restart, drop output or shorten the list in the middle of a
 * progress display.
 */
#include "batch_fixture.h"
#include "batch_messages.h"
#include "mp3_decoder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>

namespace ulvex::testing {
namespace {

using Lines = std::vector<std::string>;

class BatchDriverTest : public BatchTest {
protected:
    // The four writes of one progress display.
    static Lines progress(const std::string& overall, const std::string& current, const std::string& source,
                          const std::string& dest) {
        // This is the order the driver writes in, and tests compare whole traces against it. The
        // bars count down, so 100 is the start and 0 the end.
        return {"overall=" + overall, "current=" + current, "source=" + source, "dest=" + dest};
    }
    static Lines join(std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Both counts look at lines, which a test fills from trace.take() first.
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    long countStarting(const std::string& prefix) const {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }
    // Runs action at the n-th write of the variable (short name as in the trace) with that value.
    void at(const std::string& path, const std::string& value, int n, std::function<void()> action) {
        // Replaces any earlier onWrite hook, so only one hook is active at a time. The mutable
        // counter keeps its count across writes, and the action runs inside the write, in the
        // middle of the driver's display. For example, at(kCurrent, "0", 2, ...) fires the second
        // time the item bar is set to 0.
        movieFake.onWrite = [this, path, value, n, action, seen = 0](const std::string& p,
                                                                     const std::string& v) mutable {
            if (p == path && v == value && ++seen == n) action();
        };
    }
    // Hooks receive the full variable path, while the trace shows it shortened as source= and
    // dest=.
    static inline const std::string kSource = "_root.global_mc.conversion_mc.source";
    static inline const std::string kDest = "_root.global_mc.conversion_mc.dest";

    Lines lines;
};

TEST_F(BatchDriverTest, EmptyListCompletesAtOnceWithoutProgress) {
    batch.startConversion();
    // With no items the summary comes at once with zero counts and an empty folder, and the timer
    // is never turned on.
    EXPECT_EQ(trace.take(), (Lines{"summary=written=0;kept=0;failed=0;folder=", "complete=true"}));
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, MpegItemStepsAndYieldsInOrder) {
    const std::string mp3 = item("a.mp3");
    const std::string wav = pathOf("a.wav");
    work.hold = true;

    batch.startConversion();
    // Before the first tick the display shows both bars full and both names empty.
    EXPECT_EQ(trace.take(),
              join({{"work.start " + mp3, "yield 6"}, progress("100", "100", "", ""), {"yield 8", "timer on"}}));
    EXPECT_TRUE(batch.running());

    work.job(mp3).setDone(0.5f);
    timerFake.tick();
    // With one item the overall bar equals the item's share left, so half done shows 50 on both
    // bars.
    EXPECT_EQ(trace.take(), join({{"yield 6"}, progress("50", "50", mp3, wav), {"yield 5"}}));

    work.job(mp3).finish();
    timerFake.tick();
    // A finished decode shows 0 twice, once before and once after its output is committed. It
    // commits before the timer goes off.
    EXPECT_EQ(trace.take(),
              join({{"yield 6"},
                    progress("0", "0", mp3, wav),
                    {"yield 5", "work.commit " + wav, "yield 6"},
                    progress("0", "0", mp3, wav),
                    {"timer off", "summary=written=1;kept=0;failed=0;folder=" + folder, "complete=true"}}));
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, WavItemStepsAndYieldsInOrder) {
    const std::string wav = item("b.wav");
    const std::string mp3 = pathOf("b.mp3");
    work.wavBlocks = {50, 100};

    batch.startConversion();
    EXPECT_EQ(trace.take(),
              join({{"work.start " + wav, "yield 6"}, progress("100", "100", "", ""), {"yield 3", "timer on"}}));
    // The blocks reach the driver as ticks; it never waits for them.
    timerFake.tick();
    // Both blocks of {50, 100} are shown within this one tick, as 100 - 50 = 50 and 100 - 100 = 0.
    // Unlike the MPEG item, the output is committed after the timer goes off.
    EXPECT_EQ(trace.take(), join({{"yield 6"},
                                  progress("50", "50", wav, mp3),
                                  {"yield 11"},
                                  progress("0", "0", wav, mp3),
                                  {"yield 1", "timer off", "work.commit " + mp3,
                                   "summary=written=1;kept=0;failed=0;folder=" + folder, "complete=true"}}));
}

TEST_F(BatchDriverTest, WavBlocksAreShownAsTheyArriveAndTheEndWaitsForTheWork) {
    const std::string wav = item("b.wav");
    work.hold = true;
    batch.startConversion();
    trace.take();
    timerFake.tick();
    EXPECT_EQ(trace.take(), Lines{});  // nothing written yet: the tick shows nothing
    work.job(wav).addBlock(40, false);
    timerFake.tick();
    // A block at 40 shows 100 - 40 = 60. Two blocks that arrive before one tick are both shown in
    // that tick.
    EXPECT_EQ(written(kCurrent), (Lines{"100", "60"}));
    work.job(wav).addBlock(90, false);
    work.job(wav).addBlock(100, true);
    timerFake.tick();
    EXPECT_EQ(written(kCurrent), (Lines{"100", "60", "10", "0"}));
    // The last block is shown; the files are still being closed.
    EXPECT_TRUE(batch.running());
    EXPECT_FALSE(completed());
    work.job(wav).finish();
    timerFake.tick();
    // Only the tick after the work finishes ends the batch.
    EXPECT_TRUE(completed());
    EXPECT_FALSE(batch.running());
}

// What became of each item, told once, just before the end.
class BatchSummaryTest;
// arrange sets up files, answers and scripted failures through the accessors below, before the
// start.
struct SummaryCase {
    std::string name;
    std::function<void(BatchSummaryTest&)> arrange;
    std::string counts;  // the summary without its folder
    bool intoOutputFolder = false;
};

class BatchSummaryTest : public BatchDriverTest, public ::testing::WithParamInterface<SummaryCase> {
public:
    using BatchDriverTest::createFile;
    using BatchDriverTest::item;
    using BatchDriverTest::pathOf;
    // The lambdas in the case table get only a BatchSummaryTest&, so these hand them the fixture's
    // protected fakes.
    FakeDialogs& answers() { return dialogsFake; }
    ScriptedWorkAhead& script() { return work; }
};

TEST_P(BatchSummaryTest, CountsWrittenKeptAndFailedAndNamesTheFolder) {
    GetParam().arrange(*this);
    if (GetParam().intoOutputFolder) {
        settings.mainDecodeInSameFolder = false;
        // The folder name holds the summary's own separators, so the check shows that it is
        // appended unchanged after folder=.
        settings.mainDecodePath = folder + "/out; a=b";
        std::filesystem::create_directory(settings.mainDecodePath);
    }
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(1000));
    const std::string expectedFolder = GetParam().intoOutputFolder ? folder + "/out; a=b" : folder;
    EXPECT_EQ(written("_root.conversionSummary"), Lines{GetParam().counts + ";folder=" + expectedFolder});
    ASSERT_GE(movieFake.writes.size(), 2u);
    // The summary must be the second-to-last movie write, just before conversionComplete.
    EXPECT_EQ(movieFake.writes[movieFake.writes.size() - 2].first, "_root.conversionSummary");
    EXPECT_EQ(movieFake.writes.back().first, "_root.conversionComplete");
}

template <typename Number>
ConversionError failure(Number code, const std::string& text) {
    return AudioError(code, text).error();
}

INSTANTIATE_TEST_SUITE_P(
    Items, BatchSummaryTest,
    ::testing::Values(
        SummaryCase{"one_of_each",
                    [](BatchSummaryTest& b) {
                        b.item("a.mp3");
                        b.item("b.wav");
                        b.createFile(b.pathOf("b.mp3"));
                        b.item("c.mp3", false);
                        b.item("d.wav");
                        // a.mp3 and d.wav are written, b.mp3 is kept after No, and c.mp3, never
                        // created, fails. That gives written=2, kept=1, failed=1.
                        b.answers().answers = {MessageAnswer::No};
                    },
                    "written=2;kept=1;failed=1"},
        SummaryCase{"replaced_after_yes_is_written",
                    [](BatchSummaryTest& b) {
                        b.item("a.mp3");
                        b.createFile(b.pathOf("a.wav"));
                        // Replacing an existing output after Yes counts as written, not as kept.
                        b.answers().answers = {MessageAnswer::Yes};
                    },
                    "written=1;kept=0;failed=0"},
        SummaryCase{"decode_error_fails",
                    [](BatchSummaryTest& b) {
                        const std::string source = b.item("a.mp3");
                        b.script().failures[source] = {decodeFailure(kDecoderWriteFailed, source, b.pathOf("a.wav"))};
                    },
                    "written=0;kept=0;failed=1"},
        SummaryCase{"decoder_that_cannot_load_fails",
                    [](BatchSummaryTest& b) {
                        b.script().failures[b.item("a.mp3")] = {failure(kLibraryNotLoadedError, "cannot load")};
                    },
                    "written=0;kept=0;failed=1"},
        SummaryCase{"wav_output_that_cannot_be_closed_fails",
                    [](BatchSummaryTest& b) {
                        b.script().failures[b.item("a.wav")] = {failure(kAudioWriteFailed, "Disk full")};
                    },
                    "written=0;kept=0;failed=1"},
        SummaryCase{"wav_output_that_cannot_be_opened_fails",
                    [](BatchSummaryTest& b) {
                        // With no blocks at all, the failure comes when the output is opened,
                        // before any block is shown.
                        b.script().wavBlocks = {};
                        b.script().failures[b.item("a.wav")] = {failure(kAudioTargetUnwritable, "cannot create")};
                    },
                    "written=0;kept=0;failed=1"},
        SummaryCase{"into_the_output_folder", [](BatchSummaryTest& b) { b.item("a.wav"); }, "written=1;kept=0;failed=0",
                    true}),
    RowName{});

TEST_F(BatchDriverTest, EachStartCountsAfresh) {
    item("a.wav");
    dialogsFake.answers = {MessageAnswer::Yes};  // the second start finds the first one's output
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    // Each start's summary reports 1 written, not a running total of 2.
    EXPECT_EQ(written("_root.conversionSummary"),
              (Lines{"written=1;kept=0;failed=0;folder=" + folder, "written=1;kept=0;failed=0;folder=" + folder}));
}

TEST_F(BatchDriverTest, CancelledBatchTellsNoSummary) {
    item("a.wav");
    item("b.wav");
    // The cancel comes at the first counted event, so the batch never reaches its summary.
    events.at(1, [this] { batch.cancel(); });
    batch.startConversion();
    timerFake.runUntilStopped(10);
    EXPECT_TRUE(written("_root.conversionSummary").empty());
}

TEST_F(BatchDriverTest, TickOfAnUnfinishedDecodeLetsTheEventLoopRunAroundItsProgress) {
    const std::string mp3 = item("a.mp3");
    work.hold = true;
    batch.startConversion();
    work.job(mp3).setDone(0.5f);
    const int before = events.count;
    timerFake.tick();
    // The 6 + 5 matches the yield 6 and yield 5 traced on either side of a tick's progress
    // display.
    EXPECT_EQ(events.count - before, 6 + 5);
}

TEST_F(BatchDriverTest, ItemsGoByExtension) {
    item("a.WAV");
    item("b.Wav");
    item("c.wave");
    item("d");
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    // Only an extension that reads wav, in any letter case, goes to MP3; .wave and no extension
    // both go the MPEG way.
    for (const auto& [name, kind] :
         {std::pair{"a.WAV", work::ItemKind::wavToMp3}, std::pair{"b.Wav", work::ItemKind::wavToMp3},
          std::pair{"c.wave", work::ItemKind::mpegToWav}, std::pair{"d", work::ItemKind::mpegToWav}}) {
        EXPECT_EQ(work.started(pathOf(name)), 1) << name;
        EXPECT_EQ(work.job(pathOf(name)).kind(), kind) << name;
    }
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ThreeItemsShowTheOverallShare) {
    const std::string a = item("a.mp3");
    const std::string b = item("b.mp3");
    const std::string c = item("c.mp3");
    // Item 1 ends at its first tick, item 2 stands at 50 % for one tick, item 3 ends at once.
    work.hold = true;
    batch.startConversion();
    work.job(a).finish();
    timerFake.tick();
    work.job(b).setDone(0.5f);
    timerFake.tick();
    work.job(b).finish();
    timerFake.tick();
    work.job(c).finish();
    timerFake.tick();
    // Overall is the batch's share left, written with 15 significant digits. After item 1 of 3 it
    // is (3 - 1) / 3 = 66.6666666666667 %, and with item 2 half done it is (3 - 1.5) / 3 = 50 %.
    const std::string third = "66.6666666666667";
    const std::string twoThirds = "33.3333333333333";
    // Each finished item shows 0 before and after its commit, and the next item's start shows 100.
    // That gives three equal overall values at each boundary.
    EXPECT_EQ(written(kOverall), (Lines{"100", third, third, third, "50", twoThirds, twoThirds, twoThirds, "0", "0"}));
    EXPECT_EQ(written(kCurrent), (Lines{"100", "0", "0", "100", "50", "0", "0", "100", "0", "0"}));
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, DecoderProgressRoundsHalvesToEven) {
    const std::string mp3 = item("a.mp3");
    work.hold = true;
    batch.startConversion();
    work.job(mp3).setDone(0.125f);
    timerFake.tick();
    work.job(mp3).setDone(0.375f);
    timerFake.tick();
    // The item bar is 100 minus the done share, with halves rounded to even. So 100 - 12.5 = 87.5
    // gives 88, and 100 - 37.5 = 62.5 gives 62.
    EXPECT_EQ(written(kCurrent), (Lines{"100", "88", "62"}));
}

TEST_F(BatchDriverTest, CancelAtTheLastBlockEndsTheItemAndStopsBeforeTheNext) {
    const std::string first = item("a.wav");
    const std::string second = item("b.wav");
    at(kCurrent, "0", 1, [this] { batch.cancel(); });  // a's one block
    batch.startConversion();
    timerFake.runUntilStopped(10);
    lines = trace.take();
    // In the last ten lines, a is committed, then b is started and shown at overall 50 with a's
    // names still in source and dest. Finally b's work is cancelled and the timer stops.
    const Lines tail(lines.end() - 10, lines.end());
    EXPECT_EQ(tail, join({{"work.commit " + pathOf("a.mp3"), "work.start " + second, "yield 6"},
                          progress("50", "100", first, pathOf("a.mp3")),
                          {"yield 3", "work.cancel " + second, "timer off"}}));
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
    // The position stays on the second item, where the cancel was seen.
    EXPECT_EQ(batch.currentIndex(), 2);
}

TEST_F(BatchDriverTest, CancelDuringADecodeTickDropsTheWorkAndStops) {
    const std::string mp3 = item("a.mp3");
    item("b.mp3");
    work.hold = true;
    batch.startConversion();
    work.job(mp3).setDone(0.5f);
    trace.take();
    at(kCurrent, "50", 1, [this] { batch.cancel(); });
    timerFake.tick();
    lines = trace.take();
    const Lines tail(lines.end() - 3, lines.end());
    // The yield after the display still runs before the cancel takes effect.
    EXPECT_EQ(tail, (Lines{"yield 5", "work.cancel " + mp3, "timer off"}));
    EXPECT_FALSE(batch.running());
    EXPECT_EQ(batch.currentIndex(), 1);
    EXPECT_FALSE(completed());
}

TEST_F(BatchDriverTest, DecodeEndingInTheTickThatSeesCancelIsNamedAndTheNextDropped) {
    const std::string first = item("a.mp3");
    const std::string second = item("b.mp3");
    batch.startConversion();
    trace.take();
    // Done at once; cancel comes while the finished item shows its 100 %.
    at(kCurrent, "0", 2, [this] { batch.cancel(); });
    timerFake.tick();
    lines = trace.take();
    // The cancel comes during the display after a's commit. b is still started and shown before
    // its work is cancelled.
    const Lines tail(lines.end() - 16, lines.end());
    EXPECT_EQ(tail, join({{"work.commit " + pathOf("a.wav"), "yield 6"},
                          progress("50", "0", first, pathOf("a.wav")),
                          {"timer off", "work.start " + second, "yield 6"},
                          progress("50", "100", first, pathOf("a.wav")),
                          {"yield 3", "work.cancel " + second, "timer off"}}));
    EXPECT_EQ(batch.currentIndex(), 2);
    EXPECT_FALSE(batch.running());
}

struct WavCancelRow {
    const char* name;
    int atBlock;  // the cancel comes while this block (1-based) is shown
    int shown;    // blocks shown in all
    bool written;
    friend void PrintTo(const WavCancelRow& row, std::ostream* os) { *os << row.name; }
};

class WavCancelTest : public BatchDriverTest, public ::testing::WithParamInterface<WavCancelRow> {};

// Three blocks, all written at once: a cancel is seen after the block in which it arrived, unless that
// block is the last, which ends the item as converted.
TEST_P(WavCancelTest, SeenAfterTheBlockInWhichItArrived) {
    const std::string a = item("a.wav");
    const std::string b = item("b.wav");
    work.wavBlocks = {33, 67, 100};
    // These are the item-bar values the three blocks show: 100 - 33, 100 - 67 and 100 - 100.
    const std::string shownAt[] = {"67", "33", "0"};
    at(kCurrent, shownAt[GetParam().atBlock - 1], 1, [this] { batch.cancel(); });
    batch.startConversion();
    timerFake.runUntilStopped(10);
    lines = trace.take();
    // There is one write for a's start, one per block shown, and one more when a is written, for
    // b's start display. The last-block row gives 1 + 3 + 1 = 5.
    EXPECT_EQ(static_cast<int>(written(kCurrent).size()), 1 + GetParam().shown + (GetParam().written ? 1 : 0));
    EXPECT_EQ(count("work.commit " + pathOf("a.mp3")), GetParam().written ? 1 : 0);
    EXPECT_TRUE(work.job(a).cancelled != GetParam().written);
    // b is either never started or cancelled.
    EXPECT_TRUE(work.started(b) == 0 || work.job(b).cancelled);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
}

INSTANTIATE_TEST_SUITE_P(Points, WavCancelTest,
                         ::testing::Values(WavCancelRow{"DuringTheFirstBlock", 1, 1, false},
                                           WavCancelRow{"DuringTheSecondBlock", 2, 2, false},
                                           WavCancelRow{"DuringTheLastBlock", 3, 3, true}),
                         RowName());

TEST_F(BatchDriverTest, CancelWhileWaitingForTheNextBlockEndsTheItemAtOnce) {
    const std::string wav = item("a.wav");
    work.hold = true;
    batch.startConversion();
    work.job(wav).addBlock(10, false);
    timerFake.tick();
    trace.take();
    batch.cancel();
    // While waiting between ticks the cancel acts at once, with no further yield or display.
    EXPECT_EQ(trace.take(), (Lines{"work.cancel " + wav, "timer off"}));
    EXPECT_FALSE(batch.running());
    EXPECT_FALSE(completed());
}

TEST_F(BatchDriverTest, StartAgainWhileRunningIsIgnored) {
    const std::string wav = item("a.wav");
    const std::string mp3 = item("b.mp3");
    work.wavBlocks = {50, 100};
    // The nested start comes inside the WAV item's display, and the next one comes between ticks
    // while the MP3 decodes. Neither one starts any item again.
    at(kCurrent, "50", 1, [this] { batch.startConversion(); });  // inside the WAV item
    batch.startConversion();
    timerFake.tick();
    batch.startConversion();  // while decoding
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    EXPECT_EQ(work.started(wav), 1);
    EXPECT_EQ(work.started(mp3), 1);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, CancelWhileIdleIsClearedByTheNextStart) {
    item("a.wav");
    batch.cancel();
    batch.startConversion();
    // A cancel pressed while idle is not carried into the next run.
    EXPECT_FALSE(batch.cancelRequested());
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ListEmptiedDuringAnItemEndsTheBatchWithoutDividingByZero) {
    item("a.wav");
    item("b.wav");
    work.wavBlocks = {50, 100};
    at(kCurrent, "50", 1, [this] { list.Clear(); });
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    // The 75 is the WAV item at 50 % of a two-item list, (2 - 0.5) / 2. Once the list is empty,
    // the batch ends with 0 instead of dividing by the list's length.
    EXPECT_EQ(written(kOverall), (Lines{"100", "75", "0"}));
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ListShortenedBeforeTheItemIsReadEndsTheBatch) {
    item("a.wav");
    const std::string second = item("b.wav");
    // The second item's progress display, before its checks.
    movieFake.onWrite = [this, dests = 0](const std::string& path, const std::string&) mutable {
        if (path == kDest && ++dests == 3) list.Remove(1);
    };
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    EXPECT_EQ(work.started(second), 1);
    // b's work has already been ordered when b is removed, so it is cancelled and the batch still
    // completes.
    EXPECT_TRUE(work.job(second).cancelled);
    EXPECT_EQ(trace.take().back(), "complete=true");
}

// Records how deep the stack is each time it is asked.
class StackDepths {
public:
    void record() {
        // This is the frame address of this call. The spread between the lowest and highest
        // addresses seen is how far the stack moved between writes.
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        lowest = std::min(lowest, here);
        highest = std::max(highest, here);
    }
    std::uintptr_t spread() const { return highest - lowest; }

private:
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
};

TEST_F(BatchDriverTest, FullListOfMissingFilesRunsPastTheLastPositionOnAFlatStack) {
    // The last name is missing32766, so the list holds kMaxEntries = 32767 missing files, each
    // reported by its own message.
    for (int i = 0; i < FileList::kMaxEntries; ++i) item("missing" + std::to_string(i) + ".wav", false);
    StackDepths depths;
    movieFake.onWrite = [&depths](const std::string&, const std::string&) { depths.record(); };
    batch.startConversion();
    EXPECT_EQ(dialogsFake.messages.size(), static_cast<size_t>(FileList::kMaxEntries));
    EXPECT_EQ(dialogsFake.messages.back().text, "This file " + pathOf("missing32766.wav") + " can't found ");
    // A spread under 1024 bytes across all of them shows that the driver moves past missing items
    // without growing the stack. The position then ends one past the last entry.
    EXPECT_LT(depths.spread(), 1024u);
    EXPECT_EQ(batch.currentIndex(), FileList::kMaxEntries + 1);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, LongRunOfTinyWavsKeepsTheStackFlat) {
    for (int i = 0; i < 10000; ++i) item("tiny" + std::to_string(i) + ".wav");
    StackDepths depths;
    movieFake.onWrite = [&depths](const std::string&, const std::string&) { depths.record(); };
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(20000));
    // The same 1024-byte bound holds across 10000 items converted over the ticks.
    EXPECT_LT(depths.spread(), 1024u);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, DropOutputBetweenTicksCancelsTheWorkAndEndsTheBatch) {
    const std::string mp3 = item("a.mp3");
    item("b.mp3");
    work.hold = true;
    batch.startConversion();
    trace.take();
    batch.dropOutputAndEnd();
    // Here the timer goes off before the work is cancelled, the reverse of cancel(). Afterwards, a
    // start and a tick leave no trace at all.
    EXPECT_EQ(trace.take(), (Lines{"timer off", "work.cancel " + mp3}));
    batch.startConversion();
    timerFake.tick();
    EXPECT_EQ(trace.take(), Lines{});
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, DropOutputDuringAWavBlockCancelsTheWorkAndTouchesNothingAfterwards) {
    const std::string wav = item("a.wav");
    item("b.wav");
    work.wavBlocks = {33, 67, 100};
    at(kCurrent, "67", 1, [this] {  // the first block
        batch.dropOutputAndEnd();
        trace.add("dropped");
    });
    batch.startConversion();
    timerFake.tick();
    lines = trace.take();
    // The display under way writes its last two variables; the next yield ends the batch's procedures.
    const Lines tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (Lines{"timer off", "work.cancel " + wav, "dropped", "source=" + wav, "dest=" + pathOf("a.mp3"),
                           "yield 1"}));
    // No output is committed for the dropped item.
    EXPECT_EQ(countStarting("work.commit"), 0);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, DropOutputRightAfterTheWorkIsOrderedLeavesItCancelled) {
    const std::string mp3 = item("a.mp3");
    work.hold = true;
    // Among the yields between ordering the item's work and following it.
    work.onStart = [this](ScriptedJob&) { events.at(3 + 2, [this] { batch.dropOutputAndEnd(); }); };
    batch.startConversion();
    lines = trace.take();
    EXPECT_TRUE(work.job(mp3).cancelled);
    EXPECT_EQ(count("timer on"), 0);
    EXPECT_FALSE(batch.running());
}

struct RestartRow {
    const char* name;
    const char* item;
    const char* atCurrent;  // the cancel and the start come with this write of the bar; "": between ticks
    friend void PrintTo(const RestartRow& row, std::ostream* os) { *os << row.name; }
};

class StartAfterCancelTest : public BatchDriverTest, public ::testing::WithParamInterface<RestartRow> {};

// The movie is back at idle as soon as cancel is pressed, so the next start must not be lost.
TEST_P(StartAfterCancelTest, StartsTheBatchAgainOnceTheCancelledOneHasUnwound) {
    const std::string source = item(GetParam().item);
    work.wavBlocks = {33, 67, 100};
    const auto cancelAndStart = [this] {
        batch.cancel();
        batch.startConversion();
    };
    // An empty atCurrent means the cancel and the restart come between ticks, once the batch is
    // running.
    if (*GetParam().atCurrent) at(kCurrent, GetParam().atCurrent, 1, cancelAndStart);
    batch.startConversion();
    if (!*GetParam().atCurrent) {
        ASSERT_TRUE(batch.running());
        cancelAndStart();
    }
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    // The item is started twice, once in the cancelled batch and once in the restarted one.
    EXPECT_EQ(work.started(source), 2);
    EXPECT_FALSE(batch.cancelRequested());
    EXPECT_TRUE(completed());
    EXPECT_FALSE(batch.running());
}

INSTANTIATE_TEST_SUITE_P(Points, StartAfterCancelTest,
                         ::testing::Values(RestartRow{"MpegItemBetweenTicks", "a.mp3", ""},
                                           RestartRow{"MpegItemAtItsStart", "a.mp3", "100"},
                                           RestartRow{"WavItemInsideABlock", "a.wav", "67"}),
                         RowName());

TEST_F(BatchDriverTest, CancelBetweenTicksEndsTheDecodeAtOnce) {
    const std::string mp3 = item("a.mp3");
    work.hold = true;
    batch.startConversion();
    trace.take();
    batch.cancel();
    EXPECT_EQ(trace.take(), (Lines{"work.cancel " + mp3, "timer off"}));
    EXPECT_FALSE(batch.running());
    EXPECT_FALSE(completed());
}

TEST_F(BatchDriverTest, WorkOrderedAheadFollowsTheSettingsOfTheMoment) {
    const std::string a = item("a.mp3");
    const std::string b = item("b.mp3");
    const std::string c = item("c.mp3");
    work.ahead = 2;
    work.hold = true;
    batch.startConversion();
    // With two items ahead, all three jobs are ordered at the start.
    EXPECT_EQ(work.jobs.size(), 3u);
    // The movie changes an option while a is shown: the work ahead no longer fits and is redone.
    settings.wavDecodeToCD = !settings.wavDecodeToCD;
    work.job(a).finish();
    timerFake.tick();
    EXPECT_TRUE(work.jobs[1]->cancelled);
    EXPECT_TRUE(work.jobs[2]->cancelled);
    EXPECT_EQ(work.job(b).settings().wavDecodeToCD, settings.wavDecodeToCD);
    EXPECT_EQ(work.job(c).settings().wavDecodeToCD, settings.wavDecodeToCD);
    // b's work is ordered again with the changed option, so it has been started twice.
    EXPECT_EQ(work.started(b), 2);
}

struct ProtectedTargetRow {
    const char* name;
    std::vector<std::string> sources;   // relative to the scratch folder
    const char* outputFolder;           // relative; "" for beside the sources
    std::vector<std::string> reported;  // targets refused, relative
    bool written;                       // refused because the batch wrote it, else because it is listed
    int named;                          // outputs named
    friend void PrintTo(const ProtectedTargetRow& row, std::ostream* os) { *os << row.name; }
};

class ProtectedTargetTest : public BatchDriverTest, public ::testing::WithParamInterface<ProtectedTargetRow> {};

// Answering Yes to every question must still not let one item destroy another's source or output.
TEST_P(ProtectedTargetTest, IsReportedWithoutAQuestionAndTheBatchGoesOn) {
    const ProtectedTargetRow& row = GetParam();
    for (const std::string& source : row.sources) {
        std::filesystem::create_directories(std::filesystem::path(pathOf(source)).parent_path());
        item(source);
    }
    if (*row.outputFolder) {
        settings.mainDecodeInSameFolder = false;
        settings.mainDecodePath = pathOf(row.outputFolder);
        std::filesystem::create_directories(settings.mainDecodePath);
    }
    // Eight Yes answers are queued, yet the only messages expected are the refusals.
    dialogsFake.answers.assign(8, MessageAnswer::Yes);
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    lines = trace.take();
    Lines expected;
    for (const std::string& target : row.reported)
        expected.push_back("Erro No58occured. Error Description " +
                           (row.written ? targetWrittenByBatch(pathOf(target)) : targetIsListedSource(pathOf(target))));
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(countStarting("work.commit"), row.named);
    EXPECT_TRUE(completed());
}

// In the first row each source's output is the other item's source, so both are refused and
// nothing is committed. In the second row both 01 Intro files map to out/01 Intro.mp3: the first
// is written and the second refused. c's 02 Song then makes the second commit.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProtectedTargetTest,
    ::testing::Values(
        ProtectedTargetRow{"SourcesOfEachOther", {"Take.wav", "Take.mp3"}, "", {"Take.mp3", "Take.wav"}, false, 0},
        ProtectedTargetRow{"NamesakesIntoOneFolder",
                           {"a/01 Intro.wav", "b/01 Intro.wav", "c/02 Song.wav"},
                           "out",
                           {"out/01 Intro.mp3"},
                           true,
                           2}),
    RowName());

struct NoRoomRow {
    const char* name;
    int ahead;            // items worked on ahead of the one shown
    bool secondTryFails;  // the item lacks room even alone
    int triesOfFirst;     // work started for the first item
    const char* summary;  // written and failed
    size_t reports;       // failures shown
    friend void PrintTo(const NoRoomRow& row, std::ostream* os) { *os << row.name; }
};

class NoRoomTest : public BatchDriverTest, public ::testing::WithParamInterface<NoRoomRow> {};

// An item whose work found no room while the next item's work held a file runs again alone once
// that work has ended, as a one-at-a-time batch would have run it; the driver never waits for it.
TEST_P(NoRoomTest, AnItemThatFoundNoRoomBesideLaterWorkRunsAgainAlone) {
    const NoRoomRow& row = GetParam();
    const std::string a = item("a.mp3");
    const std::string b = item("b.mp3");
    // This is the same no-room failure, for a's work writing a.wav.
    const auto noRoom = [&] { return std::vector{decodeFailure(kDecoderNoSpace, a, pathOf("a.wav"))}; };
    work.ahead = row.ahead;
    work.hold = true;
    batch.startConversion();
    // hold is cleared after the start, so jobs ordered from here on are not held.
    work.hold = false;
    // Scripts a's second try to find no room as well.
    if (row.secondTryFails) work.failures[a] = noRoom();
    work.job(a).finish(noRoom());
    timerFake.tick();
    if (row.ahead > 0) {
        // The later work is dropped, and the second try waits until it has let go of its file.
        EXPECT_TRUE(work.job(b).cancelled);
        // No failure is shown while a second try is still to come.
        EXPECT_TRUE(messages().empty());
        timerFake.tick();
        // A tick while b still holds its file starts no second try of a.
        EXPECT_EQ(work.started(a), 1);
        work.job(b).finish();
    }
    EXPECT_TRUE(timerFake.runUntilStopped());
    EXPECT_EQ(work.started(a), row.triesOfFirst);
    EXPECT_EQ(messages().size(), row.reports);
    EXPECT_EQ(written("_root.conversionSummary"),
              Lines{std::string(row.summary) + ";kept=0;failed=" + (row.reports ? "1" : "0") + ";folder=" + folder});
}

// With one item ahead, a is tried twice and is either written or reported once. With none ahead,
// it is reported at once and not tried again.
INSTANTIATE_TEST_SUITE_P(Batch, NoRoomTest,
                         ::testing::Values(NoRoomRow{"SecondTryWritesIt", 1, false, 2, "written=2", 0},
                                           NoRoomRow{"SecondTryReportsOnce", 1, true, 2, "written=1", 1},
                                           NoRoomRow{"AloneAlreadyReportedAtOnce", 0, false, 1, "written=1", 1}),
                         RowName{});

}  // namespace
}  // namespace ulvex::testing
