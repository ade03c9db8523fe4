#include "batch_fixture.h"
#include "batch_messages.h"

#include <algorithm>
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
        return {"overall=" + overall, "current=" + current, "source=" + source, "dest=" + dest};
    }
    static Lines join(std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    Lines lines;
};

TEST_F(BatchDriverTest, EmptyListCompletesAtOnceWithoutProgress) {
    batch.startConversion();
    EXPECT_EQ(trace.take(), (Lines{"summary=written=0;kept=0;failed=0;folder=", "complete=true"}));
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, MpegItemStepsAndYieldsInOrder) {
    const std::string mp3 = item("a.mp3");
    const std::string wav = pathOf("a.wav");
    decoderScript.done = {0.5f, 0.5f};

    batch.startConversion();
    EXPECT_EQ(trace.take(), join({{"yield 6"},
                                  progress("100", "100", "", ""),
                                  {"yield 3", "decoder.CloseFile", "decoder.OpenFile " + wav + " 44100 2", "yield 5",
                                   "decoder.Decode " + mp3 + " 1", "timer on"}}));
    EXPECT_TRUE(batch.running());

    timerFake.tick();
    EXPECT_EQ(trace.take(),
              join({{"decoder.GetDone", "yield 6"}, progress("50", "50", mp3, wav), {"yield 5", "decoder.GetDone"}}));

    timerFake.tick();
    EXPECT_EQ(trace.take(),
              join({{"decoder.GetDone", "yield 6"},
                    progress("0", "0", mp3, wav),
                    {"yield 5", "decoder.GetDone", "decoder.CloseFile", "yield 6"},
                    progress("0", "0", mp3, wav),
                    {"timer off", "summary=written=1;kept=0;failed=0;folder=" + folder, "complete=true"}}));
    EXPECT_FALSE(batch.running());
}

// What became of each item, told once, just before the end.
class BatchSummaryTest;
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
    FakeDialogs& answers() { return dialogsFake; }
    FakeDecoderScript& decoding() { return decoderScript; }
    FakeAudioFile& writer() { return audioWrite; }
};

TEST_P(BatchSummaryTest, CountsWrittenKeptAndFailedAndNamesTheFolder) {
    GetParam().arrange(*this);
    if (GetParam().intoOutputFolder) {
        settings.mainDecodeInSameFolder = false;
        settings.mainDecodePath = "/srv/out; a=b";
    }
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(1000));
    const std::string expectedFolder = GetParam().intoOutputFolder ? "/srv/out; a=b" : folder;
    EXPECT_EQ(written("_root.conversionSummary"), Lines{GetParam().counts + ";folder=" + expectedFolder});
    ASSERT_GE(movieFake.writes.size(), 2u);
    EXPECT_EQ(movieFake.writes[movieFake.writes.size() - 2].first, "_root.conversionSummary");
    EXPECT_EQ(movieFake.writes.back().first, "_root.conversionComplete");
}

INSTANTIATE_TEST_SUITE_P(
    Items, BatchSummaryTest,
    ::testing::Values(SummaryCase{"one_of_each",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.mp3");
                                      b.item("b.wav");
                                      b.createFile(b.pathOf("b.mp3"));
                                      b.item("c.mp3", false);
                                      b.item("d.wav");
                                      b.answers().answers = {MessageAnswer::No};
                                  },
                                  "written=2;kept=1;failed=1"},
                      SummaryCase{"replaced_after_yes_is_written",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.mp3");
                                      b.createFile(b.pathOf("a.wav"));
                                      b.answers().answers = {MessageAnswer::Yes};
                                  },
                                  "written=1;kept=0;failed=0"},
                      SummaryCase{"decode_error_fails",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.mp3");
                                      b.decoding().decodeResult = kDecoderWriteFailed;
                                  },
                                  "written=0;kept=0;failed=1"},
                      SummaryCase{"decoder_that_cannot_load_fails",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.mp3");
                                      b.decoding().loadFailure = AudioError(kLibraryNotLoadedError, "cannot load");
                                  },
                                  "written=0;kept=0;failed=1"},
                      SummaryCase{"wav_output_that_cannot_be_closed_fails",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.wav");
                                      b.writer().closeFailure = AudioError(kAudioWriteFailed, "Disk full");
                                  },
                                  "written=0;kept=0;failed=1"},
                      SummaryCase{"wav_output_that_cannot_be_opened_fails",
                                  [](BatchSummaryTest& b) {
                                      b.item("a.wav");
                                      b.writer().openFailure = AudioError(kAudioTargetUnwritable, "cannot create");
                                  },
                                  "written=0;kept=0;failed=1"},
                      SummaryCase{"into_the_output_folder", [](BatchSummaryTest& b) { b.item("a.wav"); },
                                  "written=1;kept=0;failed=0", true}),
    RowName{});

TEST_F(BatchDriverTest, EachStartCountsAfresh) {
    item("a.wav");
    batch.startConversion();
    batch.startConversion();
    EXPECT_EQ(written("_root.conversionSummary"),
              (Lines{"written=1;kept=0;failed=0;folder=" + folder, "written=1;kept=0;failed=0;folder=" + folder}));
}

TEST_F(BatchDriverTest, CancelledBatchTellsNoSummary) {
    item("a.wav");
    item("b.wav");
    events.at(1, [this] { batch.cancel(); });
    batch.startConversion();
    EXPECT_TRUE(written("_root.conversionSummary").empty());
}

TEST_F(BatchDriverTest, TickLetsTheEventLoopRunBetweenAndInsideTheTwoPolls) {
    item("a.mp3");
    decoderScript.done = {0.5f, 0.5f};
    decoderScript.yieldsInGetDone = &events;
    batch.startConversion();
    const int before = events.count;
    timerFake.tick();
    EXPECT_EQ(events.count - before, 7 + 6 + 5 + 7);
}

TEST_F(BatchDriverTest, WavItemStepsAndYieldsInOrder) {
    const std::string wav = item("b.wav");
    const std::string mp3 = pathOf("b.mp3");
    audioRead.sampleCount = 44100;
    audioRead.delivered = 88200;  // two whole blocks

    batch.startConversion();
    EXPECT_EQ(
        trace.take(),
        join({{"yield 6"},
              progress("100", "100", "", ""),
              {"yield 3", "read.OpenForReading " + wav + " 0 1", "write.OpenForWriting " + mp3 + " 0", "write.SetTags",
               "write.SetInputFormat 44100 2", "read.ReadSamples 44100", "write.WriteSamples 44100", "yield 6"},
              progress("50", "50", wav, mp3),
              {"yield 5", "read.ReadSamples 44100", "write.WriteSamples 44100", "yield 6"},
              progress("0", "0", wav, mp3),
              {"yield 1", "read.CloseAudio", "write.CloseAudio", "summary=written=1;kept=0;failed=0;folder=" + folder,
               "complete=true"}}));
    EXPECT_EQ(audioWrite.written, 88200);
}

TEST_F(BatchDriverTest, ItemsGoByExtension) {
    item("a.WAV");
    item("b.Wav");
    item("c.wave");
    item("d");
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    lines = trace.take();
    EXPECT_EQ(count("read.OpenForReading " + pathOf("a.WAV") + " 0 1"), 1);
    EXPECT_EQ(count("read.OpenForReading " + pathOf("b.Wav") + " 0 1"), 1);
    EXPECT_EQ(count("decoder.Decode " + pathOf("c.wave") + " 1"), 1);
    EXPECT_EQ(count("decoder.Decode " + pathOf("d") + " 1"), 1);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ThreeItemsShowTheOverallShare) {
    item("a.mp3");
    item("b.mp3");
    item("c.mp3");
    // Item 1 ends at its first tick, item 2 stands at 50 % for one tick, item 3 ends at once.
    decoderScript.done = {1.0f, 1.0f, 0.5f, 0.5f};
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    const std::string third = "66.6666666666667";
    const std::string twoThirds = "33.3333333333333";
    EXPECT_EQ(written(kOverall), (Lines{"100", third, third, third, "50", twoThirds, twoThirds, twoThirds, "0", "0"}));
    EXPECT_EQ(written(kCurrent), (Lines{"100", "0", "0", "100", "50", "0", "0", "100", "0", "0"}));
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, DecoderProgressRoundsHalvesToEven) {
    item("a.mp3");
    decoderScript.done = {0.125f, 0.125f, 0.375f, 0.375f};
    batch.startConversion();
    timerFake.tick();
    timerFake.tick();
    EXPECT_EQ(written(kCurrent), (Lines{"100", "88", "62"}));
}

TEST_F(BatchDriverTest, CancelBetweenItemsShowsProgressZeroAndStops) {
    const std::string first = item("a.wav");
    item("b.wav");
    audioRead.sampleCount = 22050;
    audioRead.delivered = 44100;  // one block
    // Yields: 6 + 3 before the block, 6 for its progress, then the one after it.
    events.at(16, [this] { batch.cancel(); });
    batch.startConversion();
    lines = trace.take();
    const Lines tail(lines.end() - 8, lines.end());
    EXPECT_EQ(tail, join({{"read.CloseAudio", "write.CloseAudio", "yield 6"},
                          progress("50", "100", first, pathOf("a.mp3")),
                          {"yield 3"}}));
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
    EXPECT_EQ(batch.currentIndex(), 2);
}

TEST_F(BatchDriverTest, CancelDuringADecodeTickClosesTheOutputAndStops) {
    item("a.mp3");
    item("b.mp3");
    decoderScript.done = {0.5f, 0.5f};
    batch.startConversion();
    trace.take();
    events.at(6 + 3, [this] { batch.cancel(); });  // among the five between the polls
    timerFake.tick();
    lines = trace.take();
    const Lines tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (Lines{"yield 5", "decoder.GetDone", "decoder.CloseFile", "timer off"}));
    EXPECT_FALSE(batch.running());
    EXPECT_EQ(batch.currentIndex(), 1);
    EXPECT_FALSE(completed());
}

TEST_F(BatchDriverTest, DecodeEndingInTheTickThatSeesCancelClosesTwice) {
    const std::string first = item("a.mp3");
    item("b.mp3");
    batch.startConversion();
    trace.take();
    // Done at once; cancel comes while the finished item shows its 100 %.
    events.at(6 + 5 + 1, [this] { batch.cancel(); });
    timerFake.tick();
    lines = trace.take();
    const Lines tail(lines.end() - 16, lines.end());
    EXPECT_EQ(tail, join({{"decoder.GetDone", "decoder.CloseFile", "yield 6"},
                          progress("50", "0", first, pathOf("a.wav")),
                          {"timer off", "yield 6"},
                          progress("50", "100", first, pathOf("a.wav")),
                          {"yield 3", "decoder.CloseFile", "timer off"}}));
    EXPECT_EQ(batch.currentIndex(), 2);
    EXPECT_FALSE(batch.running());
}

struct WavCancelRow {
    const char* name;
    int yield;  // counted from the start of the batch
    int reads;
    friend void PrintTo(const WavCancelRow& row, std::ostream* os) { *os << row.name; }
};

class WavCancelTest : public BatchDriverTest, public ::testing::WithParamInterface<WavCancelRow> {};

// Three blocks. Yields: 6 + 3 before the first read; per block 6 for progress, 1, then 4 before the next.
TEST_P(WavCancelTest, SeenAfterTheBlockInWhichItArrived) {
    item("a.wav");
    item("b.wav");
    audioRead.sampleCount = 66150;
    audioRead.delivered = 132300;
    events.at(GetParam().yield, [this] { batch.cancel(); });
    batch.startConversion();
    lines = trace.take();
    EXPECT_EQ(count("read.ReadSamples 44100"), GetParam().reads);
    const Lines tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (Lines{"read.CloseAudio", "write.CloseAudio"}));
    EXPECT_EQ(count("read.OpenForReading " + pathOf("b.wav") + " 0 1"), 0);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
}

INSTANTIATE_TEST_SUITE_P(Points, WavCancelTest,
                         ::testing::Values(WavCancelRow{"DuringTheBlocksProgress", 10, 1},
                                           WavCancelRow{"InTheYieldAfterTheBlock", 16, 1},
                                           WavCancelRow{"FirstOfTheYieldsBeforeTheNextRead", 17, 2},
                                           WavCancelRow{"LastOfTheYieldsBeforeTheNextRead", 20, 2},
                                           WavCancelRow{"DuringTheNextBlocksProgress", 21, 2}),
                         RowName());

TEST_F(BatchDriverTest, StartAgainWhileRunningIsIgnored) {
    item("a.wav");
    item("b.mp3");
    events.at(12, [this] { batch.startConversion(); });  // inside the WAV item
    batch.startConversion();
    EXPECT_EQ(events.scheduled.size(), 0u);
    batch.startConversion();  // while decoding
    ASSERT_TRUE(timerFake.runUntilStopped(10));
    lines = trace.take();
    EXPECT_EQ(count("read.OpenForReading " + pathOf("a.wav") + " 0 1"), 1);
    EXPECT_EQ(count("decoder.Decode " + pathOf("b.mp3") + " 1"), 1);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, CancelWhileIdleIsClearedByTheNextStart) {
    item("a.wav");
    batch.cancel();
    batch.startConversion();
    EXPECT_FALSE(batch.cancelRequested());
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ListEmptiedDuringAnItemEndsTheBatchWithoutDividingByZero) {
    item("a.wav");
    item("b.wav");
    audioRead.sampleCount = 44100;
    audioRead.delivered = 88200;
    events.at(12, [this] { list.Clear(); });
    batch.startConversion();
    EXPECT_EQ(written(kOverall), (Lines{"100", "50", "0"}));
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, ListShortenedBeforeTheItemIsReadEndsTheBatch) {
    item("a.wav");
    const std::string second = item("b.wav");
    audioRead.sampleCount = 22050;
    audioRead.delivered = 44100;
    // Item 1 takes 16 yields; then the second item's progress display and its three yields.
    events.at(16 + 6 + 2, [this] { list.Remove(1); });
    batch.startConversion();
    lines = trace.take();
    EXPECT_EQ(count("read.OpenForReading " + second + " 0 1"), 0);
    EXPECT_TRUE(completed());
}

// Records how deep the stack is each time an item closes its audio-file objects.
class StackDepths {
public:
    void record() {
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
    for (int i = 0; i < FileList::kMaxEntries; ++i) item("missing" + std::to_string(i) + ".wav", false);
    StackDepths depths;
    audioWrite.onClose = [&depths] { depths.record(); };
    batch.startConversion();
    EXPECT_EQ(dialogsFake.messages.size(), static_cast<size_t>(FileList::kMaxEntries));
    EXPECT_EQ(dialogsFake.messages.back().text, "This file " + pathOf("missing32766.wav") + " can't found ");
    EXPECT_LT(depths.spread(), 1024u);
    EXPECT_EQ(batch.currentIndex(), FileList::kMaxEntries + 1);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, LongRunOfTinyWavsKeepsTheStackFlat) {
    for (int i = 0; i < 10000; ++i) item("tiny" + std::to_string(i) + ".wav");
    audioRead.sampleCount = 4;
    audioRead.delivered = 8;
    StackDepths depths;
    audioWrite.onClose = [&depths] { depths.record(); };
    batch.startConversion();
    EXPECT_EQ(audioWrite.written, 8);  // counts the last item only
    EXPECT_LT(depths.spread(), 1024u);
    EXPECT_TRUE(completed());
}

TEST_F(BatchDriverTest, FinishOutputBetweenTicksClosesTheDecodeAndEndsTheBatch) {
    item("a.mp3");
    item("b.mp3");
    decoderScript.done = {0.5f, 0.5f};
    batch.startConversion();
    trace.take();
    batch.finishOutput();
    EXPECT_EQ(trace.take(), (Lines{"timer off", "decoder.CloseFile", "read.CloseAudio", "write.CloseAudio"}));
    batch.startConversion();
    timerFake.tick();
    EXPECT_EQ(trace.take(), Lines{});
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, FinishOutputDuringAWavBlockClosesBothAndTouchesNothingAfterwards) {
    item("a.wav");
    item("b.wav");
    audioRead.sampleCount = 66150;
    audioRead.delivered = 132300;
    events.at(17, [this] {
        batch.finishOutput();
        trace.add("finished");
    });
    batch.startConversion();
    lines = trace.take();
    const Lines tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (Lines{"timer off", "read.CloseAudio", "write.CloseAudio", "finished"}));
    EXPECT_EQ(audioRead.misuses + audioWrite.misuses, 0);
    EXPECT_FALSE(completed());
    EXPECT_FALSE(batch.running());
}

TEST_F(BatchDriverTest, FinishOutputBeforeTheDecodeStartsLeavesItUnstarted) {
    item("a.mp3");
    events.at(6 + 3 + 2, [this] { batch.finishOutput(); });  // among the five before Decode
    batch.startConversion();
    lines = trace.take();
    EXPECT_EQ(count("decoder.Decode " + pathOf("a.mp3") + " 1"), 0);
    EXPECT_EQ(count("decoder.CloseFile"), 2);
    EXPECT_FALSE(batch.running());
}

struct RestartRow {
    const char* name;
    const char* item;
    int yield;  // the cancel and the start come in this yield; 0: between two ticks
    friend void PrintTo(const RestartRow& row, std::ostream* os) { *os << row.name; }
};

class StartAfterCancelTest : public BatchDriverTest, public ::testing::WithParamInterface<RestartRow> {};

// The movie is back at idle as soon as cancel is pressed, so the next start must not be lost.
TEST_P(StartAfterCancelTest, StartsTheBatchAgainOnceTheCancelledOneHasUnwound) {
    const std::string source = item(GetParam().item);
    audioRead.sampleCount = 66150;
    audioRead.delivered = 132300;
    decoderScript.done = {0.5f, 0.5f};
    const auto cancelAndStart = [this] {
        batch.cancel();
        batch.startConversion();
    };
    if (GetParam().yield > 0) events.at(GetParam().yield, cancelAndStart);
    batch.startConversion();
    if (GetParam().yield == 0) {
        ASSERT_TRUE(batch.running());
        cancelAndStart();
    }
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    lines = trace.take();
    EXPECT_EQ(count("decoder.Decode " + source + " 1") + count("read.OpenForReading " + source + " 0 1"), 2);
    EXPECT_FALSE(batch.cancelRequested());
    EXPECT_TRUE(completed());
    EXPECT_FALSE(batch.running());
}

INSTANTIATE_TEST_SUITE_P(Points, StartAfterCancelTest,
                         ::testing::Values(RestartRow{"MpegItemBetweenTicks", "a.mp3", 0},
                                           RestartRow{"MpegItemBeforeItsDecode", "a.mp3", 6 + 3 + 2},
                                           RestartRow{"WavItemInsideABlock", "a.wav", 6 + 3 + 6 + 1}),
                         RowName());

TEST_F(BatchDriverTest, CancelBetweenTicksEndsTheDecodeAtOnce) {
    item("a.mp3");
    decoderScript.done = {0.5f, 0.5f};
    batch.startConversion();
    trace.take();
    batch.cancel();
    EXPECT_EQ(trace.take(), (Lines{"decoder.CloseFile", "timer off"}));
    EXPECT_FALSE(batch.running());
    EXPECT_FALSE(completed());
}

struct ProtectedTargetRow {
    const char* name;
    std::vector<std::string> sources;   // relative to the scratch folder
    const char* outputFolder;           // relative; "" for beside the sources
    std::vector<std::string> reported;  // targets refused, relative
    bool written;                       // refused because the batch wrote it, else because it is listed
    int opened;                         // outputs opened for writing or decoding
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
    // The fake writer makes no file: the output appears when an item that wrote closes it.
    audioWrite.onClose = [this] {
        if (audioWrite.written > 0) createFile(batch.targetPath());
    };
    dialogsFake.answers.assign(8, MessageAnswer::Yes);
    batch.startConversion();
    ASSERT_TRUE(timerFake.runUntilStopped(100));
    lines = trace.take();
    Lines expected;
    for (const std::string& target : row.reported)
        expected.push_back("Erro No58occured. Error Description " +
                           (row.written ? targetWrittenByBatch(pathOf(target)) : targetIsListedSource(pathOf(target))));
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("write.OpenForWriting") || line.starts_with("decoder.OpenFile");
                            }),
              row.opened);
    EXPECT_TRUE(completed());
}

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

}  // namespace
}  // namespace ulvex::testing
